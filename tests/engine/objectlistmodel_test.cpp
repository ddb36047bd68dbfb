/*
 * Drives the object list model through its edits while Qt's model tester watches, and compares the
 * rows read back after them. Objects that are destroyed must drop out unasked.
 */
#include "engine/objectlistmodel.h"

#include <QAbstractItemModelTester>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using engine::ObjectListModel;

namespace {
QList<QObject*> Listed(const ObjectListModel& model) {
    QList<QObject*> objects;
    for (int row = 0; row < model.rowCount(); ++row) {
        objects << model.data(model.index(row), ObjectListModel::ObjectRole).value<QObject*>();
    }
    return objects;
}
}  // namespace

TEST(ObjectListModel, EveryChange_KeepsTheModelConsistent_AndDestroyedObjectsLeave) {
    ObjectListModel model;
    // Fatal mode aborts at the first inconsistent change signal.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QObject a, b, c;
    auto d = std::make_unique<QObject>();
    int counts = 0;
    QObject::connect(&model, &ObjectListModel::countChanged, [&] { ++counts; });

    model.Append(&a);
    model.Append(&b);
    model.Insert(0, &c);
    EXPECT_EQ(Listed(model), (QList<QObject*>{&c, &a, &b}));
    // The second argument is the row where the object ends up: c goes from first to last.
    model.Move(0, 2);
    EXPECT_EQ(Listed(model), (QList<QObject*>{&a, &b, &c}));
    model.Move(2, 0);
    EXPECT_EQ(Listed(model), (QList<QObject*>{&c, &a, &b}));
    model.Append(d.get());
    d.reset();
    EXPECT_EQ(Listed(model), (QList<QObject*>{&c, &a, &b}));
    EXPECT_TRUE(model.Remove(&a));
    EXPECT_FALSE(model.Remove(&a));
    model.Reset({&b, &a});
    EXPECT_EQ(Listed(model), (QList<QObject*>{&b, &a}));
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
    // Three additions, d's arrival and its destruction, one successful Remove and Clear make
    // seven. Moves and the failed Remove add none.
    EXPECT_EQ(counts, 7);  // the reset to two objects kept the count
    EXPECT_EQ(model.roleNames().value(ObjectListModel::ObjectRole), QByteArray("object"));
}

/*
 * Presents a flat list of object pointers to Qt's views, pairing each change with the model's
 * begin and end calls. Every listed object is watched through its destroyed signal, so that its
 * row goes before the pointer can dangle.
 */
#include "engine/objectlistmodel.h"

namespace engine {

ObjectListModel::ObjectListModel(QObject* parent) : QAbstractListModel(parent) {}

int ObjectListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role != ObjectRole) return {};
    return QVariant::fromValue(_objects[index.row()]);
}

QHash<int, QByteArray> ObjectListModel::roleNames() const {
    return {{ObjectRole, QByteArrayLiteral("object")}};
}

// Connects once per insertion, so an object listed twice has two connections, each removing one
// row. The row check covers a connection that outlives its row.
void ObjectListModel::Watch(QObject* object) {
    connect(object, &QObject::destroyed, this, [this](QObject* gone) {
        const int row = static_cast<int>(_objects.indexOf(gone));
        if (row >= 0) RemoveAt(row);
    });
}

void ObjectListModel::Insert(int row, QObject* object) {
    Q_ASSERT(object && row >= 0 && row <= Count());
    beginInsertRows({}, row, row);
    _objects.insert(row, object);
    Watch(object);
    endInsertRows();
    emit countChanged();
}

void ObjectListModel::RemoveAt(int row) {
    Q_ASSERT(row >= 0 && row < Count());
    beginRemoveRows({}, row, row);
    QObject* object = _objects.takeAt(row);
    // Another row may still hold this object; its watch ends only with the last one.
    if (!_objects.contains(object)) disconnect(object, &QObject::destroyed, this, nullptr);
    endRemoveRows();
    emit countChanged();
}

bool ObjectListModel::Remove(QObject* object) {
    const int row = IndexOf(object);
    if (row < 0) return false;
    RemoveAt(row);
    return true;
}

void ObjectListModel::Move(int from, int to) {
    Q_ASSERT(from >= 0 && from < Count() && to >= 0 && to < Count());
    // beginMoveRows() refuses a move onto the same place, so this case must not reach it.
    if (from == to) return;
    // Qt counts the destination before the move: moving down names the row after the target.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    _objects.move(from, to);
    endMoveRows();
}

void ObjectListModel::Reset(const QList<QObject*>& objects) {
    const bool countChanges = objects.size() != _objects.size();
    beginResetModel();
    // Objects present in both lists would otherwise be watched twice for a single row.
    for (QObject* object : std::as_const(_objects)) disconnect(object, &QObject::destroyed, this, nullptr);
    _objects = objects;
    for (QObject* object : std::as_const(_objects)) Watch(object);
    endResetModel();
    if (countChanges) emit countChanged();
}

}  // namespace engine

#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QList>
#include <QObject>

namespace engine {

// A list of objects for QML (cards, rows, suggestions, screens): one role, "object". The list does
// not own them; an object destroyed while listed leaves the list.
class ObjectListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are filled from C++")
    Q_PROPERTY(int count READ Count NOTIFY countChanged)

public:
    static constexpr int ObjectRole = Qt::UserRole + 1;

    explicit ObjectListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int Count() const { return static_cast<int>(_objects.size()); }
    QObject* At(int row) const { return _objects.value(row); }
    const QList<QObject*>& Objects() const { return _objects; }
    int IndexOf(const QObject* object) const { return static_cast<int>(_objects.indexOf(object)); }

    void Append(QObject* object) { Insert(Count(), object); }
    void Insert(int row, QObject* object);
    void RemoveAt(int row);
    bool Remove(QObject* object);
    void Move(int from, int to);
    // Replaces the whole list in one reset.
    void Reset(const QList<QObject*>& objects);
    void Clear() { Reset({}); }

signals:
    void countChanged();

private:
    void Watch(QObject* object);
    QList<QObject*> _objects;
};

}  // namespace engine

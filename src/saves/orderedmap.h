#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace Saves {

// A map from string keys that keeps its entries in the order they were added, so that a file read and
// written again keeps its order. Keys are compared exactly (case-sensitive).
template <typename V>
class OrderedMap {
public:
    using Entry = std::pair<QString, V>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    qsizetype Size() const { return static_cast<qsizetype>(_entries.size()); }
    void Reserve(qsizetype size) {
        _entries.reserve(static_cast<std::size_t>(size));
        _index.reserve(size);
    }
    bool IsEmpty() const { return _entries.empty(); }
    bool Contains(const QString& key) const { return _index.contains(key); }

    V* Find(const QString& key) {
        const auto it = _index.constFind(key);
        return it == _index.cend() ? nullptr : &_entries[static_cast<std::size_t>(*it)].second;
    }
    const V* Find(const QString& key) const { return const_cast<OrderedMap*>(this)->Find(key); }

    // Replaces the value of an existing key in place, or adds the key at the end.
    V& Insert(const QString& key, V value) {
        if (V* existing = Find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        _index.insert(key, Size());
        _entries.emplace_back(key, std::move(value));
        return _entries.back().second;
    }

    bool Remove(const QString& key) {
        const auto it = _index.constFind(key);
        if (it == _index.cend()) return false;
        const auto position = static_cast<std::size_t>(*it);
        _index.erase(it);
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(position));
        for (std::size_t i = position; i < _entries.size(); ++i)
            _index[_entries[i].first] = static_cast<qsizetype>(i);
        return true;
    }

    QStringList Keys() const {
        QStringList keys;
        keys.reserve(Size());
        for (const auto& entry : _entries) keys.append(entry.first);
        return keys;
    }

    // Values may be changed through the iterators; keys must not.
    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a._entries == b._entries; }

private:
    std::vector<Entry> _entries;
    QHash<QString, qsizetype> _index;
};

}  // namespace Saves

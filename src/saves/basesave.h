#pragma once

#include "saves/saveerror.h"
#include "saves/savehelper.h"

#include <QString>

namespace Saves {

// The common interface of the five stores: one record in memory for the whole run, written whole to the
// store's file by every operation that changes it. Until Load() the store holds a fresh record.
template <typename T>
class BaseSave {
public:
    virtual ~BaseSave() = default;
    BaseSave(const BaseSave&) = delete;
    BaseSave& operator=(const BaseSave&) = delete;

    virtual void Load() { _record = _helper.Load<T>(_filename); }
    // Throws SaveError; the record in memory is kept.
    virtual void Save() { _helper.Save(_filename, _record); }
    // Deletes the file only; the next Save() writes the record in memory again.
    virtual void Delete() { _helper.Delete(_filename); }
    virtual T& Get() { return _record; }

    // Declared by every store and implemented by none: the stores' updates take parameters.
    [[noreturn]] void Update() {
        throw NotImplementedError("Update() without parameters is not implemented");
    }

protected:
    BaseSave(SaveHelper helper, QString filename)
        : _helper(std::move(helper)), _filename(std::move(filename)) {}

    const QString& Filename() const { return _filename; }

    T _record{};
    SaveHelper _helper;

private:
    const QString _filename;
};

}  // namespace Saves

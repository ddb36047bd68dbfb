#pragma once

#include "saves/saveerror.h"
#include "saves/saveformat.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>

namespace Saves {

// Puts a file's whole content on disk or throws SaveError.
class FileWriter {
public:
    virtual ~FileWriter() = default;
    virtual void Write(const QString& path, const QByteArray& content) = 0;
};

// Writes to a temporary file in the same folder and renames it over the old one, so that a crash or a
// full disk leaves the old file or the new one, never a torn one.
class AtomicFileWriter : public FileWriter {
public:
    void Write(const QString& path, const QByteArray& content) override;

protected:
    // Writes the content into the open temporary file; false on failure. A test stands in here to cut a
    // write short.
    virtual bool WriteContent(QIODevice& file, const QByteArray& content);
};

// Reads, writes and deletes the save files of one data folder.
class SaveHelper {
public:
    // `dataFolder` is the absolute path of the data folder; a trailing separator is dropped.
    explicit SaveHelper(const QString& dataFolder, std::shared_ptr<FileWriter> writer = nullptr);

    // The data folder followed directly by `fileName`, which begins with "/".
    QString FullPath(const QString& fileName) const { return _dataFolder + fileName; }
    const QString& DataFolder() const { return _dataFolder; }

    // Throws SaveError when the file cannot be written.
    template <typename T>
    void Save(const QString& fileName, const T& record) const {
        Write(fileName, Format::Serialise(record));
    }

    // The record in the file; a fresh T when the file is missing, empty, null or unreadable.
    template <typename T>
    T Load(const QString& fileName) const {
        const std::optional<QByteArray> text = Read(fileName);
        if (!text) return T{};
        T record{};
        if (Format::Parse(*text, record) != Format::ParseResult::Parsed) return T{};
        return record;
    }

    // Throws SaveError when the file exists and cannot be deleted.
    void Delete(const QString& fileName) const;

private:
    void Write(const QString& fileName, const QByteArray& text) const;
    std::optional<QByteArray> Read(const QString& fileName) const;

    QString _dataFolder;
    std::shared_ptr<FileWriter> _writer;
};

}  // namespace Saves

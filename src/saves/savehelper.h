#pragma once

#include "saves/saveerror.h"
#include "saves/saveformat.h"

#include <QByteArray>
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

// Writes to a temporary file in the same folder, syncs it and renames it over the old one, so that a crash
// or a full disk leaves the old file or the new one, never a torn or empty one. Every step is checked and a
// failure names its cause.
class AtomicFileWriter : public FileWriter {
public:
    // Temporaries are named ".<file>" + TEMP_MARKER + six random characters.
    static inline const QString TEMP_MARKER = QStringLiteral(".tunefox-tmp-");

    void Write(const QString& path, const QByteArray& content) override;

protected:
    // One write(2) of up to `size` bytes into the temporary: the bytes written, or -1 with errno set. A
    // test stands in here for a disk with little room.
    virtual qint64 WriteSome(int descriptor, const char* data, qint64 size);
};

// Reads, writes and deletes the save files of one data folder.
class SaveHelper {
public:
    // Far above the largest real save (a full playlist cache is a few MB): a larger file is not a save.
    static constexpr qint64 DEFAULT_MAX_FILE_BYTES = 256LL * 1024 * 1024;

    // `dataFolder` is the absolute path of the data folder; a trailing separator is dropped.
    explicit SaveHelper(const QString& dataFolder, std::shared_ptr<FileWriter> writer = nullptr,
                        qint64 maxFileBytes = DEFAULT_MAX_FILE_BYTES);

    // The data folder followed directly by `fileName`, which begins with "/".
    QString FullPath(const QString& fileName) const { return _dataFolder + fileName; }
    const QString& DataFolder() const { return _dataFolder; }

    // Throws SaveError when the file cannot be written.
    template <typename T>
    void Save(const QString& fileName, const T& record) const {
        Write(fileName, Format::Serialise(record));
    }

    // The record in the file; a fresh T when the file is missing, empty, null or unreadable. Only a regular
    // file of at most the size cap is read: anything else (a pipe, a device) counts as unreadable, with a
    // warning.
    // `options` go to the format's reader.
    template <typename T, typename... Options>
    T Load(const QString& fileName, Options... options) const {
        std::optional<T> record = Read<T>(fileName, options...);
        return record ? std::move(*record) : T{};
    }

    // The record in the file; none when the file is missing, empty, null or unreadable.
    template <typename T, typename... Options>
    std::optional<T> Read(const QString& fileName, Options... options) const {
        const std::optional<QByteArray> text = ReadText(fileName);
        if (!text) return std::nullopt;
        T record{};
        if (Format::Parse(*text, record, options...) != Format::ParseResult::Parsed) return std::nullopt;
        return record;
    }

    // Throws SaveError when the file exists and cannot be deleted.
    void Delete(const QString& fileName) const;

    // Removes the temporaries that writes killed midway left in the data folder. Call it once at start,
    // while holding the folder's lock.
    void RemoveStaleTemporaries() const;

    // The file's text, followed by Format::PARSE_PADDING bytes of room so that the parser reads it where it
    // is; none when the file is missing or cannot be a save (see Load), which is said in a warning, or in
    // `warning` when given (a read on another thread leaves the line to the thread that logs).
    std::optional<QByteArray> ReadText(const QString& fileName, QString* warning = nullptr) const;

private:
    void Write(const QString& fileName, const QByteArray& text) const;

    QString _dataFolder;
    std::shared_ptr<FileWriter> _writer;
    qint64 _maxFileBytes;
};

}  // namespace Saves

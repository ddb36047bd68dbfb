#include "saves/savehelper.h"

#include "engine/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Saves {
namespace {

QString WithoutTrailingSeparator(QString folder) {
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(QDir::separator()))) folder.chop(1);
    return folder;
}

[[noreturn]] void Fail(const QString& what, const QString& path, const QString& reason) {
    throw SaveError(QStringLiteral("%1 %2: %3").arg(what, path, reason).toStdString());
}

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes a descriptor and removes a temporary unless released.
class Temporary {
public:
    Temporary(int descriptor, QByteArray path) : _descriptor(descriptor), _path(std::move(path)) {}
    ~Temporary() {
        if (_descriptor >= 0) ::close(_descriptor);
        if (!_path.isEmpty()) ::unlink(_path.constData());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int Descriptor() const { return _descriptor; }
    const QByteArray& Path() const { return _path; }
    // Closes the descriptor; false (with errno set) when the close reports an error.
    bool Close() { return ::close(std::exchange(_descriptor, -1)) == 0; }
    void Keep() { _path.clear(); }

private:
    int _descriptor;
    QByteArray _path;
};

}  // namespace

void AtomicFileWriter::Write(const QString& path, const QByteArray& content) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) Fail(QStringLiteral("Could not create the folder of"), path, folder);

    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + TEMP_MARKER +
                                           QStringLiteral("XXXXXX"));
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) Fail(QStringLiteral("Could not write"), path, ErrorText(errno));
    Temporary temporary(descriptor, pattern);

    // A loop of our own: a disk that takes only part of a write reports why at the next one, and QFile
    // returns the short count without that reason.
    for (qint64 done = 0; done < content.size();) {
        const qint64 written = WriteSome(descriptor, content.constData() + done, content.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) Fail(QStringLiteral("Could not write"), path, ErrorText(errno));
        if (written == 0)
            Fail(QStringLiteral("Could not write"), path, QStringLiteral("the write was cut short"));
        done += written;
    }
    // On disk before it replaces the old file: a power cut must not leave an empty save behind the rename.
    if (::fsync(descriptor) != 0) Fail(QStringLiteral("Could not write"), path, ErrorText(errno));
    if (!temporary.Close()) Fail(QStringLiteral("Could not write"), path, ErrorText(errno));
    if (::rename(temporary.Path().constData(), QFile::encodeName(path).constData()) != 0) {
        Fail(QStringLiteral("Could not replace"), path, ErrorText(errno));
    }
    temporary.Keep();
    // The rename itself lasts once the folder is synced; a failure here leaves a complete file either way.
    const int directory = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

qint64 AtomicFileWriter::WriteSome(int descriptor, const char* data, qint64 size) {
    return ::write(descriptor, data, static_cast<std::size_t>(size));
}

SaveHelper::SaveHelper(const QString& dataFolder, std::shared_ptr<FileWriter> writer, qint64 maxFileBytes)
    : _dataFolder(WithoutTrailingSeparator(dataFolder)),
      _writer(writer ? std::move(writer) : std::make_shared<AtomicFileWriter>()),
      _maxFileBytes(maxFileBytes) {}

void SaveHelper::Write(const QString& fileName, const QByteArray& text) const {
    _writer->Write(FullPath(fileName), text);
}

std::optional<QByteArray> SaveHelper::ReadText(const QString& fileName, QString* warning) const {
    const QString path = FullPath(fileName);
    auto unreadable = [&](const QString& reason) -> std::optional<QByteArray> {
        // Not a damaged save but an unreachable one: worth a line, since the next write replaces it.
        const QString line = QStringLiteral("Could not read %1: %2").arg(path, reason);
        if (warning) {
            *warning = line;
        } else {
            engine::Log::Warning(line, lcSaves());
        }
        return std::nullopt;
    };
    // Non-blocking, so that a pipe in the save's place cannot stall the start; checked before reading.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT) return std::nullopt;
        return unreadable(ErrorText(errno));
    }
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return unreadable(ErrorText(errno));
    if (!S_ISREG(status.st_mode)) return unreadable(QStringLiteral("not a regular file"));
    if (status.st_size > _maxFileBytes) {
        return unreadable(QStringLiteral("%1 bytes, more than a save holds").arg(status.st_size));
    }
    const auto size = static_cast<qsizetype>(status.st_size);
    QByteArray text(size + Format::PARSE_PADDING, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, text.data() + done, static_cast<size_t>(size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return unreadable(ErrorText(errno));
        // Shrunk while read: what is there is all there is.
        if (got == 0) break;
        done += got;
    }
    // The room stays allocated behind the text; what the parser finds there does not matter, but it is set.
    std::memset(text.data() + done, ' ', static_cast<std::size_t>(text.size() - done));
    text.truncate(done);
    return text;
}

void SaveHelper::Delete(const QString& fileName) const {
    QFile file(FullPath(fileName));
    if (!file.exists()) return;
    if (!file.remove()) Fail(QStringLiteral("Could not delete"), file.fileName(), file.errorString());
}

void SaveHelper::RemoveStaleTemporaries() const {
    QDir folder(_dataFolder);
    const QStringList stale =
        folder.entryList({QStringLiteral(".*") + AtomicFileWriter::TEMP_MARKER + QStringLiteral("??????")},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale) {
        if (folder.remove(name)) {
            engine::Log::Info(QStringLiteral("Removed the stale temporary %1").arg(name), lcSaves());
        }
    }
}

}  // namespace Saves

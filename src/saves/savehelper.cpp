#include "saves/savehelper.h"

#include "engine/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Saves {
namespace {

QString WithoutTrailingSeparator(QString folder) {
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(QDir::separator()))) folder.chop(1);
    return folder;
}

[[noreturn]] void Fail(const QString& what, const QString& path, const QString& reason) {
    throw SaveError(QStringLiteral("%1 %2: %3").arg(what, path, reason).toStdString());
}

}  // namespace

void AtomicFileWriter::Write(const QString& path, const QByteArray& content) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) Fail(QStringLiteral("Could not create the folder of"), path, folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) Fail(QStringLiteral("Could not write"), path, file.errorString());
    if (!WriteContent(file, content)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        Fail(QStringLiteral("Could not write"), path, reason);
    }
    if (!file.commit()) Fail(QStringLiteral("Could not write"), path, file.errorString());
}

bool AtomicFileWriter::WriteContent(QIODevice& file, const QByteArray& content) {
    return file.write(content) == content.size();
}

SaveHelper::SaveHelper(const QString& dataFolder, std::shared_ptr<FileWriter> writer)
    : _dataFolder(WithoutTrailingSeparator(dataFolder)),
      _writer(writer ? std::move(writer) : std::make_shared<AtomicFileWriter>()) {}

void SaveHelper::Write(const QString& fileName, const QByteArray& text) const {
    _writer->Write(FullPath(fileName), text);
}

std::optional<QByteArray> SaveHelper::Read(const QString& fileName) const {
    QFile file(FullPath(fileName));
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        // Not a damaged save but an unreachable one: worth a line, since the next write replaces it.
        engine::Log::Warning(QStringLiteral("Could not read %1: %2").arg(file.fileName(), file.errorString()),
                             lcSaves());
        return std::nullopt;
    }
    return file.readAll();
}

void SaveHelper::Delete(const QString& fileName) const {
    QFile file(FullPath(fileName));
    if (!file.exists()) return;
    if (!file.remove()) Fail(QStringLiteral("Could not delete"), file.fileName(), file.errorString());
}

}  // namespace Saves

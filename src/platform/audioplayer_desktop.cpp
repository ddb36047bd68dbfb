#include "engine/log.h"
#include "platform/audioplayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace platform {

namespace {

using Factory = AudioPlayer* (*)();

// Where the package installs it (beside bin/, in its own folder of lib/) or beside the program (as the build
// writes it). Tests and benchmarks, which run from other folders of the build, name its folder in
// TUNEFOX_AUDIO_MODULE_DIR; the program carries no build path of its own.
Factory LoadFactory() {
    const QString name = QStringLiteral(TUNEFOX_AUDIO_MODULE_NAME);
    // Loaded for good (QLibrary never unloads on its own): every player made lives in its code.
    static QLibrary module;
    QStringList tried;
    const QDir program(QCoreApplication::applicationDirPath());
    QStringList folders{program.filePath(QStringLiteral("../" TUNEFOX_AUDIO_MODULE_INSTALL_DIR)),
                        program.path()};
    if (const QString named = qEnvironmentVariable("TUNEFOX_AUDIO_MODULE_DIR"); !named.isEmpty())
        folders.append(named);
    for (const QString& folder : folders) {
        module.setFileName(QDir(folder).filePath(name));
        if (auto factory = reinterpret_cast<Factory>(module.resolve("TunefoxCreateAudioPlayer")))
            return factory;
        tried.append(module.errorString());
    }
    engine::Log::Error(QStringLiteral("No audio player: %1").arg(tried.join(QStringLiteral("; "))),
                       lcPlatform());
    return nullptr;
}

}  // namespace

std::unique_ptr<AudioPlayer> CreateAudioPlayer() {
    static const Factory factory = LoadFactory();
    return std::unique_ptr<AudioPlayer>(factory ? factory() : nullptr);
}

}  // namespace platform

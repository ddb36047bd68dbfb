#include "app/appshell.h"
#include "app/stores.h"
#include "engine/errorboundary.h"
#include "engine/runtime.h"
#include "platform/settings.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <optional>

Q_IMPORT_QML_PLUGIN(Tunefox_EnginePlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_UiPlugin)

namespace {

struct Options {
    QCommandLineParser parser;
    QCommandLineOption dataDir{QStringLiteral("data-dir"), QStringLiteral("Folder for the save files."),
                               QStringLiteral("path")};
    QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                  QStringLiteral("Save the window as an image after a second, then quit."),
                                  QStringLiteral("file")};

    Options() {
        parser.setApplicationDescription(QStringLiteral("Tunefox, the daily music quiz"));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(dataDir);
        parser.addOption(screenshot);
        platform::Settings::AddOptions(parser);
    }
};

QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("Tunefox"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tunefox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUNEFOX_VERSION));

    // Answered before the GUI starts, so that they work in a terminal without a display.
    Options options;
    if (!options.parser.parse(Arguments(argc, argv))) {
        std::fprintf(stderr, "%s\n", qPrintable(options.parser.errorText()));
        return 2;
    }
    if (options.parser.isSet(QStringLiteral("help"))) {
        // Without an application object the parser cannot know the program's name.
        QString help = options.parser.helpText();
        help.replace(QStringLiteral("<executable_name>"), QStringLiteral("tunefox"));
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    if (options.parser.isSet(QStringLiteral("version"))) {
        std::printf("Tunefox %s\n", TUNEFOX_VERSION);
        return 0;
    }

    QGuiApplication application(argc, argv);
    const platform::Settings settings =
        platform::Settings::Load(&options.parser, QProcessEnvironment::systemEnvironment());
    const QString dataFolder = options.parser.isSet(options.dataDir)
                                   ? QDir(options.parser.value(options.dataDir)).absolutePath()
                                   : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A second instance on the same folder writes nothing: it says so and quits.
    const app::DataFolderLock lock(dataFolder);
    std::optional<app::Stores> stores;
    engine::Runtime runtime;
    if (lock.IsHeld()) {
        stores.emplace(dataFolder, settings.MaxSaveFileBytes(), settings.AnalyticsUrl());
        engine::Guard("loading the saves", nullptr, [&] { stores->Load(); });
        stores->playlists.SetWriteScheduler(
            [&runtime](std::function<void()> write) { runtime.Loop().RunAtEndOfFrame(std::move(write)); });
    } else {
        std::fprintf(stderr, "Tunefox is already running with the data folder %s\n", qPrintable(dataFolder));
    }
    app::AppShell shell(runtime);
    shell.Start([&](app::CoreScreen& core) {
        if (lock.IsHeld()) return;
        core.Dialogs().Show(
            QStringLiteral("Already Running"),
            QStringLiteral("Tunefox is already open with the same saves. Close it before you "
                           "start it again, so that nothing you play is lost."),
            [] { QCoreApplication::quit(); }, false, QStringLiteral("Quit"), 0);
    });

    QQmlApplicationEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &qml, &QQmlApplicationEngine::objectCreationFailed, &application, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    qml.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(qml.rootObjects().value(0));
    if (!window) return 1;
    shell.Attach(window);

    if (options.parser.isSet(options.screenshot)) {
        const QString file = options.parser.value(options.screenshot);
        QTimer::singleShot(1000, &application, [window, file] {
            bool saved = false;
            engine::Guard("screenshot", nullptr, [&] { saved = window->grabWindow().save(file); });
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }

    const int status = QGuiApplication::exec();
    runtime.Quit();
    if (stores) engine::Guard("saving at quit", nullptr, [&] { stores->playlists.Flush(); });
    return status;
}

/*
 * Runs the program from command line to exit status. Help, version, a bad command line and the
 * delete options are answered first, without a window; otherwise main() opens the saves, builds
 * the services, starts the shell, loads the QML window and enters the event loop. The parts are
 * locals that point at one another, so their order of declaration matters: they are destroyed in
 * reverse, and each must come after what it refers to. The data folder's lock decides whether the
 * stores use the real folder or a temporary one.
 */
#include "app/appshell.h"
#include "app/startupmeter.h"
#include "app/stores.h"
#include "engine/errorboundary.h"
#include "engine/runtime.h"
#include "engine/ui/sprite.h"
#include "platform/deviceservices.h"
#include "platform/displaymetrics.h"
#include "platform/networktransport.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "shell/screencontext.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

// A statically linked QML module has to be named like this to be part of the program. Without its
// line, the module's import would fail when Main.qml is loaded.
Q_IMPORT_QML_PLUGIN(Tunefox_EnginePlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_ColourPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_GamePlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_MenuPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_UiPlugin)

namespace {

// The options are members so that main() can later ask the parser about the same objects. They are
// initialised before the constructor's body runs, which is what lets the body add them.
struct Options {
    QCommandLineParser parser;
    QCommandLineOption dataDir{QStringLiteral("data-dir"), QStringLiteral("Folder for the save files."),
                               QStringLiteral("path")};
    QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("Save the window as an image after a second, print the title of the dialog open then "
                       "(if any), and quit."),
        QStringLiteral("file")};
    QCommandLineOption windowSize{
        QStringLiteral("window-size"),
        QStringLiteral("Open the window at this size, e.g. 1280x800 (a phone's 420x860 "
                       "otherwise)."),
        QStringLiteral("WxH")};
    QCommandLineOption measureStartup{
        QStringLiteral("measure-startup"),
        QStringLiteral("Print the time to the first frame of the loaded home list and the peak memory, then "
                       "quit.")};
    // Developer commands: delete saves and quit, without opening a window.
    QCommandLineOption deleteRecords{QStringLiteral("delete-records"),
                                     QStringLiteral("Delete the records and quit.")};
    QCommandLineOption deleteDailyProgress{QStringLiteral("delete-daily-progress"),
                                           QStringLiteral("Delete today's progress and quit.")};
    QCommandLineOption deleteFavourites{QStringLiteral("delete-favourites"),
                                        QStringLiteral("Delete the favourites and quit.")};
    QCommandLineOption deletePlayer{QStringLiteral("delete-player"),
                                    QStringLiteral("Delete the player profile and quit.")};
    QCommandLineOption deleteAll{
        QStringLiteral("delete-all"),
        QStringLiteral("Delete the records, progress, favourites, player and playlist cache, and quit.")};

    Options() {
        parser.setApplicationDescription(QStringLiteral("Tunefox, the daily music quiz"));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(dataDir);
        parser.addOption(screenshot);
        parser.addOption(windowSize);
        parser.addOption(measureStartup);
        for (const auto* option :
             {&deleteRecords, &deleteDailyProgress, &deleteFavourites, &deletePlayer, &deleteAll}) {
            parser.addOption(*option);
        }
        // The settings add their own options to the same parser. This has to happen before
        // parse(), which fails on an option it does not know.
        platform::Settings::AddOptions(parser);
    }
};

// Stands in for QCoreApplication::arguments(), which needs an application object. argv[0] is kept
// because the parser takes the first entry for the program's name and skips it.
QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Both names must be set before AppDataLocation is looked up below, because Qt builds that
    // path from them. Changed names would send the program to another folder, away from the
    // existing saves.
    QCoreApplication::setApplicationName(QStringLiteral("Tunefox"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tunefox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUNEFOX_VERSION));

    // Answered before the GUI starts, so that they work in a terminal without a display.
    Options options;
    // parse() only reports an error, where process() would need an application object and would
    // end the program itself. That is also why help and version are handled by hand below.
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

    // The saves and the developer commands need no display either.
    const platform::Settings settings =
        platform::Settings::Load(&options.parser, QProcessEnvironment::systemEnvironment());
    // A relative path is resolved against the current folder: "--data-dir saves" started in
    // /home/me gives /home/me/saves.
    const QString dataFolder = options.parser.isSet(options.dataDir)
                                   ? QDir(options.parser.value(options.dataDir)).absolutePath()
                                   : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A second instance on the same folder writes nothing: it says so and quits, its stores on a folder
    // of its own that goes with it.
    const app::DataFolderLock lock(dataFolder);
    // Declared before the stores so that it is destroyed after them: the folder is removed only
    // when they are gone.
    QTemporaryDir elsewhere;
    const QString storesFolder = lock.IsHeld() ? dataFolder : elsewhere.path();
    // This does not end the program. A delete command stops below with status 3, and a normal
    // start goes on to show a dialog.
    if (!lock.IsHeld()) {
        std::fprintf(stderr, "Tunefox is already running with the data folder %s\n", qPrintable(dataFolder));
    }
    app::Stores stores(storesFolder, settings.MaxSaveFileBytes(), settings.AnalyticsUrl());
    const bool all = options.parser.isSet(options.deleteAll);
    const std::pair<const QCommandLineOption*, std::function<void()>> deletions[] = {
        {&options.deleteRecords, [&] { stores.records.Delete(); }},
        {&options.deleteDailyProgress, [&] { stores.dailyProgress.Delete(); }},
        {&options.deleteFavourites, [&] { stores.favourites.Delete(); }},
        {&options.deletePlayer, [&] { stores.player.Delete(); }},
        // The cache has no option of its own, only --delete-all: it fills itself again from the catalogue.
        {nullptr, [&] { stores.playlists.Delete(); }},
    };
    bool deleted = false;
    for (const auto& [option, run] : deletions) {
        // A row runs for --delete-all or for its own option. With --delete-player alone, the first
        // three rows are skipped, the player row runs, and the cache row is skipped because its
        // option is null.
        if (!all && !(option && options.parser.isSet(*option))) continue;
        // Without the lock the stores are on the temporary folder, so a deletion would leave the
        // real saves in place and still look like a success.
        if (!lock.IsHeld()) return 3;
        deleted = true;
        try {
            // A failure ends the command with status 1. The rows before it have already run and
            // are not undone.
            run();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    if (deleted) return 0;

    // The objects below need the application object, so they are made after it and destroyed
    // before it.
    QGuiApplication application(argc, argv);
    platform::NetworkTransport transport(
        {.timeoutMs = settings.RequestTimeLimitMs(), .maxBodyBytes = settings.MaxResponseBodyBytes()});
    // main() owns the device services and the context gets plain pointers to them, so they are
    // declared before it and outlive it.
    const std::unique_ptr<platform::SocialShare> share = platform::CreateSocialShare();
    const std::unique_ptr<platform::UrlOpener> urls = platform::CreateUrlOpener();
    const std::unique_ptr<platform::Reachability> reachability = platform::CreateReachability();
    const std::unique_ptr<platform::NotificationService> notifications =
        platform::CreateNotificationService();
    const std::unique_ptr<platform::DisplayMetrics> display = platform::CreateDisplayMetrics();
    const std::unique_ptr<platform::Probe> probe = platform::CreateProbe(
        settings.ProbeHost(), static_cast<quint16>(settings.ProbePort()), settings.ProbeTimeLimitMs());
    // Before the runtime, so that it outlives every screen and whatever calls back late.
    shell::ScreenContext context(
        stores.All(), &stores.analytics,
        {share.get(), urls.get(), reachability.get(), probe.get(),
         [] { return platform::CreateReviewClient(); }, notifications.get(), display.get()},
        [] { return platform::CreateAudioPlayer(); }, settings);
    engine::Runtime runtime;
    engine::Guard("loading the saves", nullptr, [&] { stores.Load(); });
    // The cache is written on a thread of its own: a full cache takes a frame or more to write.
    stores.playlists.SetWriteScheduler(
        [&runtime](std::function<void()> write) { runtime.Loop().RunAtEndOfFrame(std::move(write)); },
        Saves::PlaylistsSave::WriteThread::Worker);

    app::CoreServices services;
    // The context and the transport are passed as pointers to main()'s own objects, while the
    // configuration is stored in the struct itself. Whatever copies the struct still depends on
    // those two objects.
    services.context = &context;
    services.transport = &transport;
    services.catalogue = {settings.CatalogueBaseUrl(), settings.CatalogueDeveloperToken(),
                          settings.CatalogueMaxIdsPerRequest(), settings.CatalogueMaxSearchLimit()};
    services.game = game::GameConfig::Bundled();
    services.home = app::HomeConfig::Bundled();
    services.playlistListUrl = settings.PlaylistListUrl();
    services.notificationChannel = engagement::GameNotificationChannel::Bundled();
    // The folder the stores use, not the one asked for, so that a second instance keeps its other
    // files out of the first one's folder as well.
    services.dataFolder = storesFolder;
    services.secondService = {settings.SpotifyApiBaseUrl(), settings.SpotifyTokenUrl(),
                              settings.SpotifyClientCredentials()};

    app::AppShell shell(runtime);
    shell.Start(services, [&](app::CoreScreen&) {
        // The first instance needs no warning. In a second one, the dialog's Quit button ends the
        // event loop.
        if (lock.IsHeld()) return;
        context.GetDialogs().ShowModalWindow(
            QStringLiteral("Already Running"),
            QStringLiteral(
                "Tunefox is already open with the same saves. Close it before you start it again, so "
                "that nothing you play is lost."),
            [] { QCoreApplication::quit(); }, false, QStringLiteral("Quit"), 0);
    });

    // Declared after the shell, so that the QML objects are destroyed while the shell they refer
    // to still exists.
    QQmlApplicationEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine takes ownership of the provider, so nothing here deletes it.
    qml.addImageProvider(engine::ui::SpriteProvider::NAME, new engine::ui::SpriteProvider);
    // Queued because exit() has no effect until exec() is running. A failure during load() itself
    // is caught by the window check below.
    QObject::connect(
        &qml, &QQmlApplicationEngine::objectCreationFailed, &application, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    // Must come before load(), since the properties are given to the root object as it is created.
    qml.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/Main.qml")));
    // value(0) gives null when nothing was created, and the cast gives null for a root that is not
    // a window. Both end with status 1.
    auto* window = qobject_cast<QQuickWindow*>(qml.rootObjects().value(0));
    if (!window) return 1;
    if (options.parser.isSet(options.windowSize)) {
        // "1280x800" gives 1280 and 800. "1280" and "1280x800x2" leave the height at 0, and a side
        // that is not a number becomes 0, so they get the message and the window keeps its size.
        const QStringList sides = options.parser.value(options.windowSize).split(QLatin1Char('x'));
        const int width = sides.value(0).toInt();
        const int height = sides.size() == 2 ? sides.value(1).toInt() : 0;
        if (width > 0 && height > 0) {
            window->resize(width, height);
        } else {
            std::fprintf(stderr, "--window-size wants WIDTHxHEIGHT, e.g. 1280x800\n");
        }
    }
    shell.Attach(window);

    if (options.parser.isSet(options.screenshot)) {
        const QString file = options.parser.value(options.screenshot);
        // The lambda refers to main()'s locals, which stay alive while exec() runs. saved starts
        // as false, so the status is 0 only if the image was really written.
        QTimer::singleShot(1000, &application, [window, file, &shell, &context] {
            bool saved = false;
            engine::Guard("screenshot", nullptr, [&] {
                saved = window->grabWindow().save(file);
                // Scripts look at a start-up they cannot see: an error shows as a dialog.
                const app::CoreScreen* core = shell.Core();
                if (context.GetDialogs().IsModalWindowShown() && core && core->modalWindow) {
                    std::printf("screenshot: dialog \"%s\" open\n",
                                qPrintable(core->modalWindow->TitleText()->GetText()));
                } else {
                    std::printf("screenshot: no dialog open\n");
                }
                std::fflush(stdout);
            });
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    const std::unique_ptr<app::StartupMeter> meter =
        options.parser.isSet(options.measureStartup)
            ? std::make_unique<app::StartupMeter>(shell, runtime.Scenes(), *window)
            : nullptr;

    // exec() returns the value given to exit(), for example the screenshot's 0 or 1, and it is
    // passed on after the clean-up.
    const int status = QGuiApplication::exec();
    runtime.Quit();
    // The cache's writes are put off to the end of a frame. The event loop is over by now, so what
    // is still waiting has to be written here.
    engine::Guard("saving at quit", nullptr, [&] { stores.playlists.Flush(); });
    return status;
}

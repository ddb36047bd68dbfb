#include "app/appshell.h"
#include "engine/runtime.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Tunefox_EnginePlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tunefox_UiPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tunefox"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tunefox"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Tunefox, the daily music quiz"));
    options.addHelpOption();
    options.addOption(
        {QStringLiteral("data-dir"), QStringLiteral("Folder for the save files."), QStringLiteral("path")});
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Save the window as an image after a second, then quit."), QStringLiteral("file"));
    options.addOption(screenshot);
    options.process(application);

    engine::Runtime runtime;
    app::AppShell shell(runtime);
    shell.Start();

    QQmlApplicationEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &qml, &QQmlApplicationEngine::objectCreationFailed, &application, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/Main.qml")));

    if (options.isSet(screenshot)) {
        QTimer::singleShot(1000, &application, [&] {
            auto* window = qobject_cast<QQuickWindow*>(qml.rootObjects().value(0));
            const bool saved = window && window->grabWindow().save(options.value(screenshot));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }

    const int status = QGuiApplication::exec();
    runtime.Quit();
    return status;
}

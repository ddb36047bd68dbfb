// The anchor bench/startup/measure times the app against: an empty Qt Quick Controls window, started the
// same way and timed the same way (from the process's start to its first frame on screen), then quit.
#include "app/processclock.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine qml;
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/EmptyWindow/EmptyWindow.qml")));
    auto* window = qobject_cast<QQuickWindow*>(qml.rootObjects().value(0));
    if (!window) return 1;
    // frameSwapped may come from the render thread: the first one prints, on the main thread.
    auto done = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [done] {
            if (done->exchange(true)) return;
            const std::string line = app::StartupLine("first frame");
            QMetaObject::invokeMethod(
                qApp,
                [line] {
                    std::fputs(line.c_str(), stdout);
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    return QGuiApplication::exec();
}

#pragma once

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <exception>
#include <utility>

class QObject;

namespace engine {

// Logs an error that reached an entry point and raises the running runtime's unhandled-error event.
// `place` says where it was caught ("Update", "click"); `source`, when given, names the object.
void ReportUnhandledError(const char* place, const QObject* source, const QString& message);

// The error boundary: runs `work` and catches whatever it throws, so that no exception crosses a Qt
// entry point (a slot, a QML call, a frame). Returns false when it caught one.
template <typename Work>
bool Guard(const char* place, const QObject* source, Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception& error) {
        ReportUnhandledError(place, source, QString::fromUtf8(error.what()));
    } catch (...) {
        ReportUnhandledError(place, source, QStringLiteral("an unknown error"));
    }
    return false;
}

// The engine is single-threaded: its entry points check that they run on the application's thread.
inline void AssertMainThread() {
    Q_ASSERT_X(
        !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(),
        "engine", "called off the main thread");
}

}  // namespace engine

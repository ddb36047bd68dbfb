/*
 * Feeds log messages from the app's categories to each live capture. The first capture installs a
 * message handler and a category filter for the whole process, the last one to go puts the earlier
 * pair back, and those in between only add or remove their own line buffer in g_sinks. Handle then
 * copies a matching message into each registered buffer before deciding whether to pass it on.
 */
#include "logcapture.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <algorithm>

namespace testsupport {
namespace {

struct Installed {
    QtMessageHandler handler = nullptr;
    QLoggingCategory::CategoryFilter filter = nullptr;
};
Installed g_previous;
std::vector<std::vector<LogLine>*> g_sinks;

bool IsOurs(const char* category) {
    return category && qstrncmp(category, "tunefox.", 8) == 0;
}

void Filter(QLoggingCategory* category) {
    // The earlier filter goes first, so the switches below win over it for the app's categories,
    // while its choice for debug lines stands.
    if (g_previous.filter) g_previous.filter(category);
    if (IsOurs(category->categoryName())) {
        category->setEnabled(QtInfoMsg, true);
        category->setEnabled(QtWarningMsg, true);
        category->setEnabled(QtCriticalMsg, true);
    }
}

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (IsOurs(context.category)) {
        // Critical and fatal messages both end up as Error.
        const LogLevel level = type == QtDebugMsg     ? LogLevel::Debug
                               : type == QtInfoMsg    ? LogLevel::Info
                               : type == QtWarningMsg ? LogLevel::Warning
                                                      : LogLevel::Error;
        for (auto* sink : g_sinks) sink->push_back({level, QString::fromLatin1(context.category), message});
        // Info lines are on only for the capture: keep them out of the test output.
        if (type == QtInfoMsg || type == QtDebugMsg) return;
    }
    if (g_previous.handler) g_previous.handler(type, context, message);
}

}  // namespace

LogCapture::LogCapture() {
    if (g_sinks.empty()) {
        g_previous.handler = qInstallMessageHandler(Handle);
        g_previous.filter = QLoggingCategory::installFilter(Filter);
    }
    g_sinks.push_back(&_lines);
}

LogCapture::~LogCapture() {
    // Removal goes by address, so captures may end in any order.
    std::erase(g_sinks, &_lines);
    if (g_sinks.empty()) {
        qInstallMessageHandler(g_previous.handler);
        QLoggingCategory::installFilter(g_previous.filter);
        g_previous = {};
    }
}

bool LogCapture::Contains(LogLevel level, const QString& text) const {
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const LogLine& line) { return line.level == level && line.text == text; });
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(),
                                          [&](const LogLine& line) { return line.level == level; }));
}

}  // namespace testsupport

#include "engine/log.h"

#include <algorithm>

Q_LOGGING_CATEGORY(lcEngine, "tunefox.engine")
Q_LOGGING_CATEGORY(lcGame, "tunefox.game")
Q_LOGGING_CATEGORY(lcSaves, "tunefox.saves")
Q_LOGGING_CATEGORY(lcMusic, "tunefox.music")
Q_LOGGING_CATEGORY(lcMenu, "tunefox.menu")
Q_LOGGING_CATEGORY(lcShell, "tunefox.shell")
Q_LOGGING_CATEGORY(lcEngagement, "tunefox.engagement")
Q_LOGGING_CATEGORY(lcColour, "tunefox.colour")
Q_LOGGING_CATEGORY(lcPlatform, "tunefox.platform")

namespace engine {
void Record(const LogLine& line);

namespace {
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}

void Write(LogLevel level, const QString& text, const QLoggingCategory& category) {
    Record(LogLine{level, QString::fromLatin1(category.categoryName()), text});
    QMessageLogger logger(nullptr, 0, nullptr, category.categoryName());
    switch (level) {
        case LogLevel::Info:
            if (category.isInfoEnabled()) logger.info().noquote() << text;
            break;
        case LogLevel::Warning:
            if (category.isWarningEnabled()) logger.warning().noquote() << text;
            break;
        case LogLevel::Error:
            if (category.isCriticalEnabled()) logger.critical().noquote() << text;
            break;
    }
}
}  // namespace

void Record(const LogLine& line) {
    for (LogCapture* capture : Captures()) capture->_lines.push_back(line);
}

namespace Log {
void Info(const QString& text, const QLoggingCategory& category) {
    Write(LogLevel::Info, text, category);
}
void Warning(const QString& text, const QLoggingCategory& category) {
    Write(LogLevel::Warning, text, category);
}
void Error(const QString& text, const QLoggingCategory& category) {
    Write(LogLevel::Error, text, category);
}
}  // namespace Log

LogCapture::LogCapture() {
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::erase(Captures(), this);
}

bool LogCapture::Contains(LogLevel level, const QString& text) const {
    return std::any_of(_lines.begin(), _lines.end(),
                       [&](const LogLine& line) { return line.level == level && line.text == text; });
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(),
                                          [&](const LogLine& line) { return line.level == level; }));
}

}  // namespace engine

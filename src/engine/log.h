#pragma once

#include <QLoggingCategory>
#include <QString>

#include <vector>

// One logging category per area; enable or silence them with QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
Q_DECLARE_LOGGING_CATEGORY(lcGame)
Q_DECLARE_LOGGING_CATEGORY(lcSaves)
Q_DECLARE_LOGGING_CATEGORY(lcMusic)
Q_DECLARE_LOGGING_CATEGORY(lcMenu)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcEngagement)
Q_DECLARE_LOGGING_CATEGORY(lcColour)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    QString category;
    QString text;
};

// Info, warning and error lines of the system. They go to Qt's logging and to every live LogCapture.
namespace Log {
void Info(const QString& text, const QLoggingCategory& category = lcEngine());
void Warning(const QString& text, const QLoggingCategory& category = lcEngine());
void Error(const QString& text, const QLoggingCategory& category = lcEngine());
}  // namespace Log

// Records the lines written while it lives (tests use it to check the system's log texts).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    bool Contains(LogLevel level, const QString& text) const;
    int Count(LogLevel level) const;
    void Clear() { _lines.clear(); }

private:
    friend void Record(const LogLine& line);
    std::vector<LogLine> _lines;
};

}  // namespace engine

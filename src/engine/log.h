#pragma once

#include <QLoggingCategory>
#include <QString>

// One logging category per area; enable or silence them with QT_LOGGING_RULES. Info, warning and error
// lines are on by default, debug lines off.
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

// Debug, info, warning and error lines of the system, written through Qt's logging (tests capture them
// with a message handler).
namespace Log {
// What a player must not see unasked, such as the track of the day.
void Debug(const QString& text, const QLoggingCategory& category = lcEngine());
void Info(const QString& text, const QLoggingCategory& category = lcEngine());
void Warning(const QString& text, const QLoggingCategory& category = lcEngine());
void Error(const QString& text, const QLoggingCategory& category = lcEngine());
}  // namespace Log

}  // namespace engine

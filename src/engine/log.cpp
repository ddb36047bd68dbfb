/*
 * Writes text to Qt's logging at four levels, each function checking that its level is enabled for
 * the category before it builds a message. The check has to be made here because QMessageLogger,
 * used directly, does not make the one built into the qCDebug family of macros.
 */
#include "engine/log.h"

// Debug lines are off unless the logging rules turn them on: they may name the track of the day.
Q_LOGGING_CATEGORY(lcEngine, "tunefox.engine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcGame, "tunefox.game", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSaves, "tunefox.saves", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMusic, "tunefox.music", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMenu, "tunefox.menu", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "tunefox.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEngagement, "tunefox.engagement", QtInfoMsg)
Q_LOGGING_CATEGORY(lcColour, "tunefox.colour", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "tunefox.platform", QtInfoMsg)

namespace engine {
namespace Log {
// The null file and function and the zero line mean that messages carry no source position.
// Without noquote() Qt would put the text in quotes and escape it.
void Debug(const QString& text, const QLoggingCategory& category) {
    if (category.isDebugEnabled())
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug().noquote() << text;
}
void Info(const QString& text, const QLoggingCategory& category) {
    if (category.isInfoEnabled())
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).info().noquote() << text;
}
void Warning(const QString& text, const QLoggingCategory& category) {
    if (category.isWarningEnabled()) {
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).warning().noquote() << text;
    }
}
void Error(const QString& text, const QLoggingCategory& category) {
    if (category.isCriticalEnabled()) {
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).critical().noquote() << text;
    }
}
}  // namespace Log
}  // namespace engine

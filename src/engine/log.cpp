#include "engine/log.h"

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
namespace Log {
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

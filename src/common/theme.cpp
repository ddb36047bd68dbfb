/*
 * Maps each theme to its fixed English name; an integer matching no enumerator leaves the switch
 * and gives an empty string.
 */
#include "common/theme.h"

QString ThemeName(Theme theme) {
    switch (theme) {
        case Theme::None:
            return QStringLiteral("None");
        case Theme::Standard:
            return QStringLiteral("Standard");
        case Theme::Premium:
            return QStringLiteral("Premium");
        case Theme::Lifetime:
            return QStringLiteral("Lifetime");
    }
    return QString();
}

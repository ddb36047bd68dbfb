#pragma once

#include <QString>

// The colour themes. The player profile stores the chosen one as its integer value, so the values are fixed;
// an element whose own theme is None follows the player's theme.
enum class Theme : int {
    None = 0,
    Standard = 1,
    Premium = 2,
    Lifetime = 3,
};

// "None", "Standard", "Premium" or "Lifetime"; the empty string for a value outside the enumeration.
QString ThemeName(Theme theme);

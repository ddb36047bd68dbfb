#pragma once

#include <QColor>

namespace menu {

// WCAG 2 relative luminance of an sRGB colour (its alpha ignored), 0 for black to 1 for white.
double RelativeLuminance(const QColor& colour);
// WCAG 2 contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double ContrastRatio(const QColor& a, const QColor& b);

// What a card draws: its gradient's two ends and the inks of its texts. The ink (the title, the heart) and
// the dim ink (the song count, the description, the featured label) are picked by contrast over every
// point of the gradient, not by a threshold on one colour: the light or the dark ink, whichever holds better.
// Where neither reaches MIN_CONTRAST (one end light, the other dark), the ends are drawn darker, or lighter,
// until it does, so that no palette leaves a text unreadable.
struct CardColours {
    static constexpr double MIN_CONTRAST = 4.5;
    // The Theme's text and background colours.
    static inline const QColor LIGHT_INK{0xf4, 0xf1, 0xfb};
    static inline const QColor DARK_INK{0x15, 0x12, 0x1f};
    // What shows through a colour that is not opaque: the window's background.
    static inline const QColor BEHIND{0x15, 0x12, 0x1f};

    QColor background;
    QColor gradient;
    QColor ink;
    QColor inkDim;

    static CardColours For(const QColor& background, const QColor& gradient);

    // The gradient from `a` to `b` at `t` (0 to 1), blended channel by channel as the renderer does.
    static QColor Blend(const QColor& a, const QColor& b, double t);
    // The lowest contrast of `ink` over every point of the opaque gradient from `a` to `b`.
    static double LowestContrast(const QColor& ink, const QColor& a, const QColor& b);
};

}  // namespace menu

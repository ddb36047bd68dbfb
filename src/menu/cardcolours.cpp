#include "menu/cardcolours.h"

#include <algorithm>
#include <cmath>

namespace menu {
namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Ratio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Over a colour that shows what is behind it.
QColor Opaque(const QColor& colour) {
    if (colour.alphaF() >= 1.0) return colour;
    return CardColours::Blend(CardColours::BEHIND,
                              QColor::fromRgbF(colour.redF(), colour.greenF(), colour.blueF()),
                              colour.alphaF());
}

// The darkest point of the gradient. Each channel is linear in t and the luminance is a positive sum of
// convex functions of the channels, so it is convex in t: a golden-section search finds its lowest point.
double LowestLuminance(const QColor& a, const QColor& b) {
    auto at = [&](double t) { return RelativeLuminance(CardColours::Blend(a, b, t)); };
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    double low = 0.0;
    double high = 1.0;
    double left = high - golden * (high - low);
    double right = low + golden * (high - low);
    double atLeft = at(left);
    double atRight = at(right);
    while (high - low > 1e-6) {
        if (atLeft < atRight) {
            high = right;
            right = left;
            atRight = atLeft;
            left = high - golden * (high - low);
            atLeft = at(left);
        } else {
            low = left;
            left = right;
            atLeft = atRight;
            right = low + golden * (high - low);
            atRight = at(right);
        }
    }
    return std::min({at(0.0), at(1.0), atLeft, atRight});
}

}  // namespace

double RelativeLuminance(const QColor& colour) {
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
           0.0722 * Linear(colour.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    return Ratio(RelativeLuminance(a), RelativeLuminance(b));
}

QColor CardColours::Blend(const QColor& a, const QColor& b, double t) {
    auto mix = [t](double x, double y) { return static_cast<float>(x + (y - x) * t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()));
}

double CardColours::LowestContrast(const QColor& ink, const QColor& a, const QColor& b) {
    // The luminances the gradient runs through form one interval: the lowest contrast is at its end nearer
    // the ink's luminance, or 1 where the interval holds it.
    const double inkLuminance = RelativeLuminance(ink);
    const double lowest = LowestLuminance(a, b);
    const double highest = std::max(RelativeLuminance(a), RelativeLuminance(b));
    if (inkLuminance >= lowest && inkLuminance <= highest) return 1.0;
    return Ratio(inkLuminance, inkLuminance > highest ? highest : lowest);
}

CardColours CardColours::For(const QColor& background, const QColor& gradient) {
    CardColours colours{Opaque(background), Opaque(gradient), LIGHT_INK, LIGHT_INK};
    const bool light = LowestContrast(DARK_INK, colours.background, colours.gradient) >
                       LowestContrast(LIGHT_INK, colours.background, colours.gradient);
    colours.ink = light ? DARK_INK : LIGHT_INK;
    auto holds = [&colours](const QColor& ink) {
        return LowestContrast(ink, colours.background, colours.gradient) >= MIN_CONTRAST;
    };

    // Neither ink holds over the whole gradient: the ends move towards white under the dark ink (towards
    // black under the light one), the end that fails first, then both, until the ink holds. At the far
    // end of the way both are white (black), where either ink holds.
    if (!holds(colours.ink)) {
        const QColor away = light ? QColor(Qt::white) : QColor(Qt::black);
        const QColor background0 = colours.background;
        const QColor gradient0 = colours.gradient;
        const bool backgroundHolds = ContrastRatio(colours.ink, background0) >= MIN_CONTRAST;
        const bool gradientHolds = ContrastRatio(colours.ink, gradient0) >= MIN_CONTRAST;
        constexpr int STEPS = 40;
        for (int step = 1; step <= STEPS && !holds(colours.ink); ++step) {
            const double t = static_cast<double>(step) / STEPS;
            colours.background = backgroundHolds ? background0 : Blend(background0, away, t);
            colours.gradient = gradientHolds ? gradient0 : Blend(gradient0, away, t);
        }
        for (int step = 1; step <= STEPS && !holds(colours.ink); ++step) {
            const double t = static_cast<double>(step) / STEPS;
            colours.background = Blend(background0, away, t);
            colours.gradient = Blend(gradient0, away, t);
        }
    }

    // The dim ink: the ink a little way towards the gradient's middle, as far as it still holds.
    const QColor middle = Blend(colours.background, colours.gradient, 0.5);
    for (const double t : {0.35, 0.3, 0.25, 0.2, 0.15, 0.1, 0.05, 0.0}) {
        colours.inkDim = Blend(colours.ink, middle, t);
        if (holds(colours.inkDim)) break;
    }
    return colours;
}

}  // namespace menu

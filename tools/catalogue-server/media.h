#pragma once

#include <QByteArray>
#include <QColor>

#include <array>
#include <optional>
#include <string>

namespace catalogueserver {

// The colours of one piece of artwork; the first is its background, as the answers' bgColor states.
using Palette = std::array<QColor, 5>;
Palette PaletteFor(const std::string& seed);

// The artwork record's bgColor and textColor1..4, six hex digits each without '#'.
struct ArtworkColours {
    std::string background;
    std::array<std::string, 4> text;
};
ArtworkColours ColoursFor(const std::string& seed);

// Sizes outside this range are clamped, like the catalogue's image service does.
constexpr int kMinArtworkSide = 16;
constexpr int kMaxArtworkSide = 1200;

struct ArtworkRequest {
    int width = 0;
    int height = 0;
    bool png = false;
};
// "{w}x{h}bb.jpg" (or .png) with the sides clamped; nothing when the name has another form.
std::optional<ArtworkRequest> ParseArtworkName(const QString& name);

// A gradient with a few shapes in the seed's palette, encoded as JPEG or PNG.
QByteArray Artwork(const std::string& seed, const ArtworkRequest& request);

constexpr int kPreviewSampleRate = 22050;
constexpr int kPreviewSeconds = 30;
// 30 s of mono 16-bit PCM in a WAV file: a short tune whose notes follow from the track id.
QByteArray PreviewWav(const std::string& trackId);

}  // namespace catalogueserver

/*
 * Makes pictures, their colour records and short tunes from a text seed instead of stored files.
 * Each generator starts a Draw from the seed with a prefix of its own, which keeps the palette,
 * the shapes and the tune on separate number sequences. PaletteFor feeds both ColoursFor and
 * Artwork, so the stated colours belong to the picture. A Draw hands out its numbers in sequence,
 * so adding or moving one draw changes whatever is drawn after it.
 */
#include "media.h"

#include "democontent.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace catalogueserver {

Palette PaletteFor(const std::string& seed) {
    Draw draw(Hash("palette:" + seed));
    const int hue = draw.Range(0, 359);
    // Turns the base hue by the offset, wrapping at 360: hue 350 with offset 60 gives 50. Each
    // call takes two more numbers from the shared Draw.
    auto colour = [&](int offset, int saturationLow, int saturationHigh, int valueLow, int valueHigh) {
        return QColor::fromHsv((hue + offset) % 360, draw.Range(saturationLow, saturationHigh),
                               draw.Range(valueLow, valueHigh));
    };
    // Braces evaluate from left to right, so the colours draw in the order listed. The second is
    // near the base hue, the third roughly opposite it, and the last is pale, with low saturation
    // and high value.
    return {colour(0, 140, 220, 90, 200), colour(draw.Range(25, 60), 120, 220, 60, 170),
            colour(draw.Range(150, 210), 170, 255, 170, 255), colour(draw.Range(80, 130), 150, 240, 150, 250),
            colour(draw.Range(0, 359), 20, 70, 220, 255)};
}

namespace {

std::string Hex(const QColor& colour) {
    return colour.name(QColor::HexRgb).mid(1).toLower().toStdString();
}

// A straight blend per channel: t of 0 gives a, 1 gives b. Channels of 250 and 50 at 0.2 give 210.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() * (1 - t) + b.redF() * t),
                            static_cast<float>(a.greenF() * (1 - t) + b.greenF() * t),
                            static_cast<float>(a.blueF() * (1 - t) + b.blueF() * t));
}

}  // namespace

ArtworkColours ColoursFor(const std::string& seed) {
    const Palette palette = PaletteFor(seed);
    const QColor background = palette[0];
    // A dark background gets near-white text, a lighter one near-black, to keep the text readable.
    const bool dark = background.lightnessF() < 0.55;
    const QColor first = dark ? QColor(250, 250, 250) : QColor(12, 12, 12);
    // Qt takes percentages here: lighter(110) raises the value by a tenth, darker(250) divides it
    // by 2.5.
    const QColor second = dark ? palette[4].lighter(110) : palette[1].darker(250);
    // The third and fourth are the first two blended into the background, as the catalogue gives them.
    return {Hex(background),
            {Hex(first), Hex(second), Hex(Mix(first, background, 0.2)), Hex(Mix(second, background, 0.2))}};
}

// Six digits at most keep toInt from overflowing. Each side is clamped by itself, so the
// proportions can change: "5000x8bb.jpg" becomes 1200 by 16.
std::optional<ArtworkRequest> ParseArtworkName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,6})x(\\d{1,6})(?:bb|cc)?\\.(jpg|jpeg|png)$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch()) return std::nullopt;
    return ArtworkRequest{std::clamp(match.captured(1).toInt(), kMinArtworkSide, kMaxArtworkSide),
                          std::clamp(match.captured(2).toInt(), kMinArtworkSide, kMaxArtworkSide),
                          match.captured(3) == QStringLiteral("png")};
}

QByteArray Artwork(const std::string& seed, const ArtworkRequest& request) {
    const Palette palette = PaletteFor(seed);
    Draw draw(Hash("shapes:" + seed));
    const double w = request.width;
    const double h = request.height;
    // Radii follow the shorter side, so circles stay round and in scale on a wide or tall picture.
    const double side = std::min(w, h);

    // A new QImage has undefined pixels; the gradient fill below covers them all before any shape
    // is drawn.
    QImage image(request.width, request.height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, palette[0]);
    // The first 60 percent of the diagonal stays in the plain background colour, and the change to
    // the second colour happens in the rest.
    gradient.setColorAt(0.6, palette[0]);
    gradient.setColorAt(1, palette[1]);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);

    // Fractions of the picture, so every size shows the same composition.
    auto at = [&](int low, int high) { return draw.Range(low, high) / 100.0; };
    const int shapes = draw.Range(3, 5);
    for (int i = 0; i < shapes; ++i) {
        // Gives the indexes 2, 3, 4, 2, 3, so a shape does not take either of the gradient's
        // colours.
        painter.setBrush(palette[static_cast<std::size_t>(2 + i % 3)]);
        const QPointF centre(at(10, 90) * w, at(10, 90) * h);
        const double radius = at(12, 30) * side;
        switch (draw.Range(0, 2)) {
            case 0:
                painter.drawEllipse(centre, radius, radius);
                break;
            case 1:
                // Save and restore confine the move and rotation to this rectangle; without them
                // the next shapes would be shifted too.
                painter.save();
                painter.translate(centre);
                painter.rotate(draw.Range(0, 89));
                painter.drawRect(QRectF(-radius, -radius * 0.6, radius * 2, radius * 1.2));
                painter.restore();
                break;
            default:
                painter.drawPolygon(
                    QPolygonF({centre + QPointF(0, -radius), centre + QPointF(radius, radius * 0.8),
                               centre + QPointF(-radius, radius * 0.8)}));
                break;
        }
    }
    // Painting has to be finished before the writer reads the image.
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, request.png ? QByteArrayLiteral("png") : QByteArrayLiteral("jpg"));
    if (!request.png) writer.setQuality(92);
    writer.write(image);
    return bytes;
}

namespace {

// WAV numbers are little-endian. Masking also writes negative samples in two's complement: -2
// becomes the bytes FE FF.
void Put16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

void Put32(QByteArray& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

QByteArray PreviewWav(const std::string& trackId) {
    // 22050 samples a second for 30 seconds make 661500 samples, or 1323000 bytes of data after
    // the 44-byte header.
    constexpr int kSamples = kPreviewSampleRate * kPreviewSeconds;
    constexpr std::uint32_t kDataBytes = kSamples * 2;

    QByteArray wav;
    wav.reserve(44 + static_cast<qsizetype>(kDataBytes));
    wav.append("RIFF", 4);
    // The RIFF size counts what follows this field: 36 more header bytes and the data, 1323036 in
    // all.
    Put32(wav, 36 + kDataBytes);
    wav.append("WAVEfmt ", 8);
    // The length of the format block. Its later fields depend on each other: two bytes per sample
    // make 44100 bytes a second, a frame of 2 bytes and 16 bits. Change them together.
    Put32(wav, 16);
    Put16(wav, 1);  // PCM
    Put16(wav, 1);  // mono
    Put32(wav, kPreviewSampleRate);
    Put32(wav, kPreviewSampleRate * 2);
    Put16(wav, 2);
    Put16(wav, 16);
    wav.append("data", 4);
    Put32(wav, kDataBytes);

    // A motif of eight notes from a major pentatonic scale, repeated: distinct per track, easy on the ear.
    Draw draw(Hash("tune:" + trackId));
    static const int kScale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    const int root = draw.Range(52, 64);
    // 90 to 150 beats a minute, so a beat lasts between 0.67 and 0.4 seconds.
    const double beat = 60.0 / draw.Range(90, 150);
    struct Note {
        double frequency;
        double length;
    };
    std::array<Note, 8> motif{};
    for (Note& note : motif) {
        const int midi = root + draw.Pick(kScale);
        // MIDI note 69 is 440 Hz and twelve steps double the frequency, so note 57 gives 220 Hz.
        // About three notes in ten last two beats.
        note = {440.0 * std::pow(2.0, (midi - 69) / 12.0), beat * (draw.Chance(30) ? 2 : 1)};
    }

    std::size_t index = 0;
    double noteStart = 0;
    const double attack = 0.01;
    const double release = 0.08;
    for (int i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kPreviewSampleRate;
        // Moves on once the current note is over. The index keeps growing and the modulo repeats
        // the motif until the samples are full.
        while (t >= noteStart + motif[index % motif.size()].length) {
            noteStart += motif[index % motif.size()].length;
            ++index;
        }
        const Note& note = motif[index % motif.size()];
        const double local = t - noteStart;
        // The level rises over the first 10 ms and falls over the last 80 ms, which avoids clicks
        // where notes meet, while the exponential lets the note fade like a plucked string. The
        // inner max keeps rounding from making the release negative.
        const double envelope =
            std::min({1.0, local / attack, std::max(0.0, note.length - local) / release}) *
            std::exp(-local * 2.5);
        // Counted from the note's own start, so each note begins at the zero of its sine.
        const double phase = 2 * std::numbers::pi * note.frequency * local;
        const double sample = envelope * (0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase));
        // The two sines add up to at most 1, so the peak is about 14745, well inside 16 bits.
        Put16(wav, static_cast<int>(std::lround(sample * 0.45 * 32767)));
    }
    return wav;
}

}  // namespace catalogueserver

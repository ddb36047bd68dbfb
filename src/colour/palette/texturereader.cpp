/*
 * Reads images of many pixel formats, either as packed colours or as a bilinear resample into
 * RGBA8888. Both entry points first have the image matched to a layout, converting it to float
 * pixels when its format has no direct reader. The layout then becomes a template argument, so the
 * pixel loops are compiled per layout and choose their reader without a test for each pixel.
 * Blending works on straight, not premultiplied, float channels.
 */
#include "colour/palette/texturereader.h"

#include "colour/color.h"
#include "colour/colorutils.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Huemark::Palette::TextureReader {

namespace {

// The order matters: IsStraightBytes compares against Grayscale8, so a layout whose bytes need
// further work has to come after it. A new layout also needs a case in Prepare and in WithLayout,
// and a reader in ReadBytes or Tap.
enum class Layout {
    // 8-bit straight channels: read as bytes.
    Argb32,
    Rgb32,
    Rgba8888,
    Rgbx8888,
    Rgb888,
    Bgr888,
    Grayscale8,
    // Read as floats.
    Argb32Premultiplied,
    Rgba8888Premultiplied,
    Rgba64,
    Rgbx64,
    Rgba64Premultiplied,
    Grayscale16,
    Float,
};

constexpr bool IsStraightBytes(Layout layout) {
    return layout <= Layout::Grayscale8;
}

struct Source {
    QImage image;  // converted when the format is not read directly
    Layout layout;
};

// Storing a QImage in the result shares its pixel data, so the directly read formats cost no pixel
// copy. The Source must outlive any scan line taken from it, as it may be the sole owner of a
// converted image.
Source Prepare(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_ARGB32:
            return {image, Layout::Argb32};
        case QImage::Format_RGB32:
            return {image, Layout::Rgb32};
        case QImage::Format_RGBA8888:
            return {image, Layout::Rgba8888};
        case QImage::Format_RGBX8888:
            return {image, Layout::Rgbx8888};
        case QImage::Format_RGB888:
            return {image, Layout::Rgb888};
        case QImage::Format_BGR888:
            return {image, Layout::Bgr888};
        case QImage::Format_Grayscale8:
            return {image, Layout::Grayscale8};
        case QImage::Format_ARGB32_Premultiplied:
            return {image, Layout::Argb32Premultiplied};
        case QImage::Format_RGBA8888_Premultiplied:
            return {image, Layout::Rgba8888Premultiplied};
        case QImage::Format_RGBA64:
            return {image, Layout::Rgba64};
        case QImage::Format_RGBX64:
            return {image, Layout::Rgbx64};
        case QImage::Format_RGBA64_Premultiplied:
            return {image, Layout::Rgba64Premultiplied};
        case QImage::Format_Grayscale16:
            return {image, Layout::Grayscale16};
        case QImage::Format_RGBA32FPx4:
            return {image, Layout::Float};
        // Indexed, mono and other formats not listed above arrive here and take one conversion to
        // straight floats, which keeps the readers below few.
        default:
            return {image.convertToFormat(QImage::Format_RGBA32FPx4), Layout::Float};
    }
}

// The stored bytes (still premultiplied for the premultiplied layouts).
template <Layout L>
ByteColor ReadBytes(const uchar* line, int x) {
    // These formats are defined as a 32-bit number, not as a byte sequence, so the pixel is copied
    // whole and split with qRed and its siblings; that holds for either byte order. Rgb32 has no
    // alpha to read, so 255 stands in for its top byte.
    if constexpr (L == Layout::Argb32 || L == Layout::Rgb32 || L == Layout::Argb32Premultiplied) {
        QRgb argb;
        std::memcpy(&argb, line + 4 * x, sizeof argb);
        return {static_cast<std::uint8_t>(qRed(argb)), static_cast<std::uint8_t>(qGreen(argb)),
                static_cast<std::uint8_t>(qBlue(argb)),
                L == Layout::Rgb32 ? std::uint8_t{255} : static_cast<std::uint8_t>(qAlpha(argb))};
    } else if constexpr (L == Layout::Rgba8888 || L == Layout::Rgbx8888 ||
                         L == Layout::Rgba8888Premultiplied) {
        // Here the format fixes the order of the bytes in memory, so they can be indexed directly
        // on any machine.
        const uchar* p = line + 4 * x;
        return {p[0], p[1], p[2], L == Layout::Rgbx8888 ? std::uint8_t{255} : p[3]};
    } else if constexpr (L == Layout::Rgb888) {
        const uchar* p = line + 3 * x;
        return {p[0], p[1], p[2], 255};
    } else if constexpr (L == Layout::Bgr888) {
        const uchar* p = line + 3 * x;
        return {p[2], p[1], p[0], 255};
    } else {
        // Stops compilation when a layout without a branch of its own ends up here, instead of
        // reading it as grey.
        static_assert(L == Layout::Grayscale8);
        return {line[x], line[x], line[x], 255};
    }
}

// ReadFloat copies a whole pixel over a FloatColor, so the struct must be four floats without
// padding. The size check would not notice reordered members.
static_assert(sizeof(FloatColor) == 4 * sizeof(float));

FloatColor ReadFloat(const uchar* line, int x) {
    FloatColor color;
    std::memcpy(&color, line + sizeof(float) * 4 * static_cast<std::size_t>(x), sizeof color);
    return color;
}

// byte / 255 for every byte, built at compile time so that reading it needs no guard.
constexpr std::array<float, 256> UNIT = [] {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = static_cast<float>(i) / 255.0f;
    return table;
}();

float ToUnit(std::uint8_t b) {
    return UNIT[b];
}

// The channels and a share one raw scale, bytes or 16-bit, which cancels in the division: a byte
// 64 under alpha 128 gives 0.5. Alpha itself does need scaling and so comes separately as
// alphaUnit. Zero alpha returns transparent black, avoiding a division by zero.
FloatColor Unpremultiply(float r, float g, float b, float a, float alphaUnit) {
    if (a == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {r / a, g / a, b / a, alphaUnit};
}

// One pixel as straight float channels, whatever the layout. This is the common form that lets
// Resample blend without knowing the format.
template <Layout L>
FloatColor Tap(const uchar* line, int x) {
    if constexpr (L == Layout::Float) {
        return ReadFloat(line, x);
    } else if constexpr (L == Layout::Argb32Premultiplied || L == Layout::Rgba8888Premultiplied) {
        const ByteColor c = ReadBytes<L>(line, x);
        return Unpremultiply(c.r, c.g, c.b, c.a, ToUnit(c.a));
    } else if constexpr (L == Layout::Rgba64 || L == Layout::Rgbx64 || L == Layout::Rgba64Premultiplied) {
        std::uint16_t c[4];
        std::memcpy(c, line + 8 * static_cast<std::size_t>(x), sizeof c);
        const float alpha = L == Layout::Rgbx64 ? 1.0f : static_cast<float>(c[3]) / 65535.0f;
        // Passes the raw 16-bit values, not the scaled ones, so that the channels and their alpha
        // are in the same unit.
        if constexpr (L == Layout::Rgba64Premultiplied) return Unpremultiply(c[0], c[1], c[2], c[3], alpha);
        return {static_cast<float>(c[0]) / 65535.0f, static_cast<float>(c[1]) / 65535.0f,
                static_cast<float>(c[2]) / 65535.0f, alpha};
    } else if constexpr (L == Layout::Grayscale16) {
        std::uint16_t v;
        std::memcpy(&v, line + 2 * static_cast<std::size_t>(x), sizeof v);
        const float grey = static_cast<float>(v) / 65535.0f;
        return {grey, grey, grey, 1.0f};
    } else {
        const ByteColor c = ReadBytes<L>(line, x);
        return {ToUnit(c.r), ToUnit(c.g), ToUnit(c.b), ToUnit(c.a)};
    }
}

// Appends row by row from the top. Rows are fetched through constScanLine because QImage may pad
// them, so one row need not start where the previous one's pixels end.
template <Layout L>
void AppendPacked(const QImage& image, std::vector<std::int32_t>& out) {
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            // Straight 8-bit layouts already hold the bytes to be packed. The others go through
            // Tap, which undoes premultiplication and brings wider channels to the unit scale
            // before they are reduced to bytes.
            if constexpr (IsStraightBytes(L)) {
                out.push_back(ColorUtils::Pack(ReadBytes<L>(line, x)));
            } else {
                out.push_back(ColorUtils::Pack(Tap<L>(line, x).ToByteColor()));
            }
        }
    }
}

FloatColor Lerp(const FloatColor& a, const FloatColor& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The two neighbouring source indices along one axis, and the weight of high; low gets the rest.
struct Sample {
    int low;
    int high;
    float fraction;
};

// Pixel centres of the target mapped onto the source, clamped to its edges.
std::vector<Sample> SamplePositions(int sourceSize, int targetSize) {
    std::vector<Sample> samples(static_cast<std::size_t>(targetSize));
    const float scale = static_cast<float>(sourceSize) / static_cast<float>(targetSize);
    const float last = static_cast<float>(sourceSize - 1);
    for (int i = 0; i < targetSize; ++i) {
        // Going from 200 to 100 pixels, target 0 lies at 0.5 * 2 - 0.5 = 0.5, halfway between
        // source pixels 0 and 1. Going from 2 to 4, target 0 lands at -0.25 and is clamped to 0.
        // The clamp needs a sourceSize of at least 1.
        const float position = std::clamp((static_cast<float>(i) + 0.5f) * scale - 0.5f, 0.0f, last);
        const int low = static_cast<int>(position);
        // At the last source pixel low + 1 would be outside the image, so high falls back to low;
        // the fraction is 0 there.
        samples[static_cast<std::size_t>(i)] = {low, std::min(low + 1, sourceSize - 1),
                                                position - static_cast<float>(low)};
    }
    return samples;
}

// Expects a target in RGBA8888, since it writes four bytes per pixel in that order. Column
// positions are worked out once and reused for each row.
template <Layout L>
void Resample(const QImage& source, QImage& target) {
    const auto columns = SamplePositions(source.width(), target.width());
    const auto rows = SamplePositions(source.height(), target.height());
    for (int y = 0; y < target.height(); ++y) {
        const Sample& row = rows[static_cast<std::size_t>(y)];
        const uchar* top = source.constScanLine(row.low);
        const uchar* bottom = source.constScanLine(row.high);
        uchar* out = target.scanLine(y);
        for (const Sample& column : columns) {
            // Blends along x in the two source rows, then along y between the results. Rounding to
            // bytes waits until after the last blend, so errors do not add up.
            const FloatColor upper = Lerp(Tap<L>(top, column.low), Tap<L>(top, column.high), column.fraction);
            const FloatColor lower =
                Lerp(Tap<L>(bottom, column.low), Tap<L>(bottom, column.high), column.fraction);
            const ByteColor c = Lerp(upper, lower, row.fraction).ToByteColor();
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = c.a;
            out += 4;
        }
    }
}

// Turns the run-time layout into a template argument, once per image. There is no default case: a
// layout left out here would run nothing, leaving the pixel list empty or the target unwritten.
template <typename Action>
void WithLayout(Layout layout, Action&& action) {
    switch (layout) {
        case Layout::Argb32:
            return action.template operator()<Layout::Argb32>();
        case Layout::Rgb32:
            return action.template operator()<Layout::Rgb32>();
        case Layout::Rgba8888:
            return action.template operator()<Layout::Rgba8888>();
        case Layout::Rgbx8888:
            return action.template operator()<Layout::Rgbx8888>();
        case Layout::Rgb888:
            return action.template operator()<Layout::Rgb888>();
        case Layout::Bgr888:
            return action.template operator()<Layout::Bgr888>();
        case Layout::Grayscale8:
            return action.template operator()<Layout::Grayscale8>();
        case Layout::Argb32Premultiplied:
            return action.template operator()<Layout::Argb32Premultiplied>();
        case Layout::Rgba8888Premultiplied:
            return action.template operator()<Layout::Rgba8888Premultiplied>();
        case Layout::Rgba64:
            return action.template operator()<Layout::Rgba64>();
        case Layout::Rgbx64:
            return action.template operator()<Layout::Rgbx64>();
        case Layout::Rgba64Premultiplied:
            return action.template operator()<Layout::Rgba64Premultiplied>();
        case Layout::Grayscale16:
            return action.template operator()<Layout::Grayscale16>();
        case Layout::Float:
            return action.template operator()<Layout::Float>();
    }
}

}  // namespace

std::vector<std::int32_t> ReadPackedPixels(const QImage& image) {
    const Source source = Prepare(image);
    std::vector<std::int32_t> pixels;
    // Widened before multiplying, so that the product is not computed in int.
    pixels.reserve(static_cast<std::size_t>(source.image.width()) *
                   static_cast<std::size_t>(source.image.height()));
    WithLayout(source.layout, [&]<Layout L>() { AppendPacked<L>(source.image, pixels); });
    return pixels;
}

QImage ResampleBilinear(const QImage& image, int width, int height) {
    QImage target(width, height, QImage::Format_RGBA8888);
    // QImage is null for sizes that are not positive or when allocation fails. Testing both images
    // here also guarantees SamplePositions sizes of at least 1.
    if (target.isNull() || image.isNull()) return QImage();
    const Source source = Prepare(image);
    // A new QImage has uninitialised pixels, so Resample has to write the full width of each row.
    WithLayout(source.layout, [&]<Layout L>() { Resample<L>(source.image, target); });
    return target;
}

}  // namespace Huemark::Palette::TextureReader

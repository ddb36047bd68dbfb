/*
 * Measures how long palette extraction takes on a synthetic picture: the whole Palette::Generate
 * on 640x640 pixels, ScaleTextureDown alone on the same picture, and the colour quantizer alone on
 * 100x100. Artwork draws the picture before each timing loop, so the loop holds nothing but the
 * palette call. Each result goes to DoNotOptimize, because the compiler could otherwise drop work
 * whose result is unused.
 */
#include "colour/palette/colorcutquantizer.h"
#include "colour/palette/palette.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using Huemark::Palette::ColorCutQuantizer;
using Huemark::Palette::Palette;

namespace {

// Artwork-like content: a few soft colour fields over a diagonal gradient, with grain, as a decoded
// JPEG arrives (Format_RGB32). Deterministic.
QImage Artwork(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The state must start non-zero: xorshift maps zero to itself, and the grain would then be a
    // constant -12.
    std::uint32_t state = 0x9E3779B9u;
    const auto noise = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % 25) - 12;
    };
    struct Field {
        float x, y, radius;
        int r, g, b;
    };
    const Field fields[] = {{0.25f, 0.3f, 0.35f, 220, 80, 60},
                            {0.75f, 0.25f, 0.3f, 40, 120, 200},
                            {0.5f, 0.8f, 0.4f, 250, 200, 90},
                            {0.85f, 0.85f, 0.2f, 30, 160, 90}};
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float v = static_cast<float>(y) / static_cast<float>(height);
        for (int x = 0; x < width; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(width);
            float r = 30.0f + 60.0f * u, g = 20.0f + 40.0f * v, b = 70.0f + 50.0f * (1.0f - u);
            for (const Field& f : fields) {
                const float d = std::hypot(u - f.x, v - f.y) / f.radius;
                // The weight falls from 1 at the centre to 0 at the radius, with 0.75 halfway out;
                // without the lower bound it would go negative beyond and push colours away from
                // the field's.
                const float w = std::max(0.0f, 1.0f - d * d);
                r += w * (static_cast<float>(f.r) - r);
                g += w * (static_cast<float>(f.g) - g);
                b += w * (static_cast<float>(f.b) - b);
            }
            // Clamping comes after the grain, since qRgb keeps the low 8 bits of each channel and
            // a -1 would turn into 255.
            const auto channel = [&](float c) { return std::clamp(static_cast<int>(c) + noise(), 0, 255); };
            line[x] = qRgb(channel(r), channel(g), channel(b));
        }
    }
    return image;
}

void BM_PaletteGenerate_640x640(benchmark::State& state) {
    const QImage image = Artwork(640, 640);
    for (auto _ : state) {
        Palette palette = Palette::Generate(image, Palette::DEFAULT_CALCULATE_NUMBER_COLORS);
        benchmark::DoNotOptimize(palette);
    }
}
BENCHMARK(BM_PaletteGenerate_640x640)->Unit(benchmark::kMicrosecond);

void BM_ScaleTextureDown_640x640(benchmark::State& state) {
    const QImage image = Artwork(640, 640);
    for (auto _ : state) {
        QImage scaled = Palette::ScaleTextureDown(image);
        benchmark::DoNotOptimize(scaled);
    }
}
BENCHMARK(BM_ScaleTextureDown_640x640)->Unit(benchmark::kMicrosecond);

void BM_Quantizer_100x100(benchmark::State& state) {
    // Drawn at 100x100 rather than scaled down from the larger picture, so the grain keeps its
    // full strength in every pixel.
    const QImage image = Artwork(100, 100);
    for (auto _ : state) {
        auto quantizer = ColorCutQuantizer::FromTexture2D(image, Palette::DEFAULT_CALCULATE_NUMBER_COLORS);
        benchmark::DoNotOptimize(quantizer);
    }
}
BENCHMARK(BM_Quantizer_100x100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// Pixel access for the quantizer and the palette: every pixel is read as float channels (not
// premultiplied) and turned into bytes (clamped, times 255, rounded half to even). Formats with 8-bit
// straight channels are read as bytes, since byte -> float -> byte gives the byte back; premultiplied
// 8-bit and 16-bit formats are read into floats directly; any other format is first converted by Qt to
// Format_RGBA32FPx4.
namespace Huemark::Palette::TextureReader {

// Every pixel, row by row, as a packed colour (alpha kept).
std::vector<std::int32_t> ReadPackedPixels(const QImage& image);

// Bilinear resample to width x height (both at least 1), sampling at pixel centres, interpolating
// the float channels, into a Format_RGBA8888 image.
QImage ResampleBilinear(const QImage& image, int width, int height);

}  // namespace Huemark::Palette::TextureReader

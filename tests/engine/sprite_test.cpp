/*
 * Checks how pictures are decoded, shrunk and served to QML. The sprite tests wrap an image with
 * Sprite::FromImage, take the id from the end of its Source and ask a SpriteProvider for that id
 * at various sizes. The decoding tests encode pictures in memory and pass the bytes to
 * DecodePicture, under a lowered Qt allocation limit where the full bitmap must not be made. The
 * two sides size differently: the provider without corners covers the requested size, while
 * DecodePicture and FitWithin stay inside it.
 */
#include "engine/ui/sprite.h"

#include <QBuffer>
#include <QImageReader>

#include <png.h>

#include <vector>

#include <gtest/gtest.h>

using engine::ui::DecodePicture;
using engine::ui::FitWithin;
using engine::ui::Sprite;
using engine::ui::SpriteProvider;

namespace {

// QBuffer writes straight into the byte array, so the bytes are complete once save returns,
// without closing the buffer first.
QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage Plain(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Qt's decoders refuse to allocate a bitmap above the limit: a decode that made the full-size picture
// fails under it.
class AllocationLimit {
public:
    // The limit is global to the process and counted in megabytes. The old value is put back when
    // the scope ends, even if an ASSERT leaves the test early, so later tests aren't affected.
    explicit AllocationLimit(int megabytes) : _previous(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(_previous); }

private:
    int _previous;
};

}  // namespace

TEST(Sprite, IsServedToQmlWhileACopyLives) {
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    SpriteProvider provider;
    QString id;
    {
        // Both sprites die at the end of this block while the id string lives on, which lets the
        // lookup after it show that the id no longer resolves.
        const Sprite sprite = Sprite::FromImage(picture);
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is tested.
        const Sprite copy = sprite;
        ASSERT_TRUE(copy.Source().startsWith(QStringLiteral("image://sprites/")));
        id = copy.Source().section(u'/', -1);
        QSize size;
        // With no requested size the picture comes back unscaled, and its own size goes out
        // through the pointer.
        EXPECT_EQ(provider.requestImage(id, &size, {}), picture);
        EXPECT_EQ(size, QSize(4, 2));
        EXPECT_EQ(copy.Pivot(), QPointF(0, 0));
    }
    EXPECT_TRUE(provider.requestImage(id, nullptr, {}).isNull());
    EXPECT_TRUE(Sprite::FromImage(QImage()).IsNull());
}

TEST(Sprite, WithCorners_IsServedAsShown_WithItsCornersRoundedAndClear) {
    const Sprite sprite = Sprite::FromImage(Plain(QSize(600, 300), Qt::blue));
    const QString id = sprite.Source().section(u'/', -1);
    SpriteProvider provider;
    struct Case {
        QSize requested;
        double radius = 0;
        QSize served;
    };
    // With corners the result is cropped to the requested shape. For 1200 x 1200 the largest
    // square in a 600 x 300 picture is 300 x 300, so the radius of 240 shrinks by the same quarter
    // to 60.
    const Case cases[] = {
        {QSize(100, 100), 20, QSize(100, 100)},  // the middle square of the cover, not the cover
        {QSize(200, 50), 10, QSize(200, 50)},
        {QSize(1200, 1200), 240, QSize(300, 300)},  // never enlarged: the radius shrinks with it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested.width());
        const QImage image =
            provider.requestImage(id + QStringLiteral("?corners=%1").arg(c.radius), nullptr, c.requested);
        ASSERT_EQ(image.size(), c.served);
        // A point a fifth of the served radius in from the left edge, at mid height: 4 for the
        // first case, 2 for the second, and 240 * 300 / 1200 * 0.2 = 12 for the third. It has to
        // be opaque, since only the corners are cut.
        const int inset = static_cast<int>(c.radius * c.served.width() / c.requested.width() * 0.2);
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(c.served.width() - 1, 0), QPoint(0, c.served.height() - 1),
              QPoint(c.served.width() - 1, c.served.height() - 1)}) {
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
        }
        EXPECT_EQ(qAlpha(image.pixel(inset, c.served.height() / 2)), 255) << "the edges between stay whole";
        EXPECT_EQ(image.pixelColor(c.served.width() / 2, c.served.height() / 2), QColor(Qt::blue));
    }
    // Without corners, or for a free side, it is served as before.
    EXPECT_EQ(provider.requestImage(id + QStringLiteral("?corners=20"), nullptr, QSize(100, 0)).size(),
              QSize(100, 50));
    EXPECT_EQ(provider.requestImage(id, nullptr, QSize(100, 100)).size(), QSize(200, 100));
}

TEST(Sprite, IsServedScaledDownToCoverTheSourceSize_NeverUp) {
    const Sprite sprite = Sprite::FromImage(Plain(QSize(600, 300), Qt::blue));
    const QString id = sprite.Source().section(u'/', -1);
    SpriteProvider provider;
    struct Case {
        QSize requested;
        QSize served;
    };
    // The larger of the two side ratios decides the scale. For 100 x 100 they are 1/6 and 1/3, so
    // 1/3 gives 200 x 100. For 800 x 100 the larger is 800/600, above 1, so the picture stays at
    // 600 x 300 although its height alone could shrink.
    const Case cases[] = {
        {QSize(100, 100), QSize(200, 100)},  // covers the square, aspect kept
        {QSize(150, 0), QSize(150, 75)},     // a free side follows the other
        {QSize(0, 30), QSize(60, 30)},      {QSize(1200, 600), QSize(600, 300)},  // never enlarged
        {QSize(800, 100), QSize(600, 300)}, {QSize(), QSize(600, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested.width() << "x" << c.requested.height());
        QSize size;
        EXPECT_EQ(provider.requestImage(id, &size, c.requested).size(), c.served);
        EXPECT_EQ(size, QSize(600, 300));  // the sprite's own size
    }
}

TEST(DecodePicture, AHugePicture_IsDecodedWithinTheSizeAskedFor_WithoutTheFullBitmap) {
    // One colour (blue 200): small files for bitmaps of up to 114 MiB, far over the limit below.
    auto picture = [](QSize size, QImage::Format format) {
        QImage image(size, format);
        // A Mono image stores indexes into a colour table. Both entries hold the same colour, with
        // blue at 200 as in the other branch, so one check on the blue channel serves every case.
        if (format == QImage::Format_Mono) {
            image.setColorTable({qRgb(20, 120, 200), qRgb(20, 120, 200)});
            image.fill(0);
        } else {
            image.fill(QColor(200, 200, 200));
        }
        return image;
    };
    struct Case {
        QSize picture;
        QImage::Format pixels = QImage::Format_Invalid;
        const char* format = nullptr;
        QSize maxSize;
        QSize decoded;
    };
    // The longer side meets the limit and the other is rounded down: 5000 * 512 / 6000 = 426.7
    // gives 426. For 8000 x 2 the height would come to 0.128 and is held at 1, as a zero side
    // would make an empty picture.
    const Case cases[] = {
        {QSize(6000, 5000), QImage::Format_RGB32, "PNG", QSize(512, 512), QSize(512, 426)},
        {QSize(3000, 2500), QImage::Format_RGB32, "JPEG", QSize(512, 512), QSize(512, 426)},
        {QSize(1000, 4000), QImage::Format_RGB32, "PNG", QSize(512, 512), QSize(128, 512)},
        {QSize(8000, 2), QImage::Format_RGB32, "PNG", QSize(512, 512), QSize(512, 1)},
        // Under 4 KB of file.
        {QSize(6000, 5000), QImage::Format_Mono, "PNG", QSize(512, 512), QSize(512, 426)},
        {QSize(3000, 2500), QImage::Format_Grayscale8, "PNG", QSize(300, 300), QSize(300, 250)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " " << c.format
                                        << " of format " << c.pixels);
        const QByteArray bytes = Encode(picture(c.picture, c.pixels), c.format);
        ASSERT_LT(bytes.size(), 1 << 20);
        // At four bytes a pixel, 6000 x 5000 needs about 114 MiB against the 8 allowed here, so
        // decoding it whole and then scaling would return a null image.
        const AllocationLimit limit(8);
        const QImage image = DecodePicture(bytes, c.maxSize);
        EXPECT_EQ(image.size(), c.decoded);
        // Guards the pixel read, as a null image has no pixels. The tolerance of 3 leaves room for
        // JPEG loss.
        if (!image.isNull()) {
            EXPECT_NEAR(image.pixelColor(image.width() / 2, 0).blue(), 200, 3);
        }
    }
}

// A PNG written by libpng, interlaced (Adam7) or not; Qt writes no interlaced PNG.
QByteArray PngOf(const QImage& picture, bool interlaced) {
    // This format keeps the bytes in the order R, G, B, A on every platform, which is what the
    // 8-bit RGB_ALPHA type declared below expects. ARGB32 is stored as native 32-bit words and
    // would swap channels on little-endian machines.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands over its output in pieces; the byte array travels as the io pointer and each
    // piece is appended to it.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t count) {
            static_cast<QByteArray*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgba.width()), static_cast<png_uint_32>(rgba.height()),
                 8, PNG_COLOR_TYPE_RGB_ALPHA, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The row pointers lead into the pixels of rgba without copying them, so rgba has to stay
    // alive and unchanged until png_write_png returns.
    std::vector<png_bytep> rows(static_cast<std::size_t>(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<uchar*>(rgba.constScanLine(y));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Left half red, right half blue, the bottom quarter see-through.
QImage Halves(QSize size, QImage::Format format) {
    QImage picture(size, format);
    // The colour table has to be there before setPixel stores indexes into it. Both entries are
    // opaque, so this variant has no see-through bottom quarter.
    if (format == QImage::Format_Indexed8) picture.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool left = x < size.width() / 2;
            if (format == QImage::Format_Indexed8) {
                picture.setPixel(x, y, left ? 0 : 1);
            } else {
                // At a height of 1200 the rows from 900 on are clear. They carry black as their
                // colour, which would show up as darkening if an average ignored alpha.
                const bool clear = y >= size.height() * 3 / 4;
                picture.setPixelColor(x, y,
                                      clear  ? QColor(0, 0, 0, 0)
                                      : left ? QColor(Qt::red)
                                             : QColor(Qt::blue));
            }
        }
    }
    return picture;
}

TEST(DecodePicture, EveryKindOfPng_IsAveragedIntoTheSmallerPicture) {
    struct Case {
        const char* kind;
        QByteArray bytes;
        bool clearBottom;
    };
    // Shrinking 1600 x 1200 to 160 x 120 makes each result pixel the average of a 10 x 10 block.
    // The colour edge at x = 800 falls exactly between columns 79 and 80, and the clear part
    // starts at row 90, so the checks below can expect pure colours.
    const QImage halves = Halves(QSize(1600, 1200), QImage::Format_ARGB32);
    const Case cases[] = {
        {"palette", Encode(Halves(QSize(1600, 1200), QImage::Format_Indexed8), "PNG"), false},
        {"8-bit with alpha", Encode(halves, "PNG"), true},
        {"16-bit with alpha", Encode(halves.convertToFormat(QImage::Format_RGBA64), "PNG"), true},
        {"interlaced", PngOf(halves, true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The full picture takes about 7.3 MiB at four bytes a pixel, above the 4 allowed here.
        const AllocationLimit limit(4);
        const QImage image = DecodePicture(c.bytes, QSize(160, 160));
        ASSERT_EQ(image.size(), QSize(160, 120));
        EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(150, 10), QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(79, 60), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(80, 60), QColor(Qt::blue));
        // A see-through pixel lends no colour to its cell.
        EXPECT_EQ(image.pixelColor(10, 110).alpha(), c.clearBottom ? 0 : 255);
    }
    // Each pixel counts once whichever order its lines come in.
    const QImage plain = DecodePicture(PngOf(halves, false), QSize(97, 97));
    EXPECT_EQ(DecodePicture(PngOf(halves, true), QSize(97, 97)), plain);
    EXPECT_EQ(plain.size(), QSize(97, 72));

    // Cut short: nothing, and nothing read past the end.
    const QByteArray whole = Encode(halves, "PNG");
    EXPECT_TRUE(DecodePicture(whole.left(whole.size() / 2), QSize(160, 160)).isNull());
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes still tell the
    // picture's size but break off inside the next chunk.
    EXPECT_TRUE(DecodePicture(whole.left(40), QSize(160, 160)).isNull());
}

TEST(DecodePicture, APictureThatFits_IsReadExactlyAsBefore) {
    QImage gradient(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < gradient.height(); ++y) {
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgba(x % 256, y, (x * y) % 256, 200));
    }
    const QByteArray pictures[] = {Encode(gradient, "PNG"), Encode(gradient, "JPEG")};
    for (const QByteArray& bytes : pictures) {
        // The reference is Qt's own reading of the same bytes, not the gradient, because JPEG
        // drops the alpha and changes colours slightly.
        const QImage before = QImage::fromData(bytes);
        ASSERT_FALSE(before.isNull());
        // A roomy limit, one that fits exactly and none at all: each has to leave the pixels and
        // the format alone.
        for (const QSize maxSize : {QSize(512, 512), QSize(300, 200), QSize()}) {
            const QImage image = DecodePicture(bytes, maxSize);
            EXPECT_EQ(image, before);
            EXPECT_EQ(image.format(), before.format());
        }
    }
    // Bytes that are no picture give a null image.
    EXPECT_TRUE(DecodePicture("<html>not a picture</html>", QSize(512, 512)).isNull());
}

// A format that is read whole before it is shrunk: read while that stays moderate, refused beyond.
TEST(DecodePicture, AnotherFormat_IsReadWholeOnlyUpTo64MiB) {
    // PBM holds one bit a pixel, so even 5000 x 4000 is only about 2.4 MiB of data. The refusal
    // below therefore follows from the four-byte estimate and not from the length of the file.
    auto pbm = [](QSize size) {
        QImage picture(size, QImage::Format_Mono);
        picture.fill(0);
        return Encode(picture, "PBM");
    };
    EXPECT_EQ(DecodePicture(pbm(QSize(2000, 1000)), QSize(512, 512)).size(), QSize(512, 256));
    // 5000 x 4000 would be 76 MiB at four bytes a pixel.
    EXPECT_TRUE(DecodePicture(pbm(QSize(5000, 4000)), QSize(512, 512)).isNull());
    // At or under the size asked for, any size of picture is read as it is.
    EXPECT_EQ(DecodePicture(pbm(QSize(300, 200)), QSize(512, 512)).size(), QSize(300, 200));
}

TEST(DecodePicture, FitWithin_KeepsTheAspect_AndNeverEnlarges) {
    // The tighter side sets the scale: 512 / 640 = 0.8, and 480 * 0.8 = 384.
    EXPECT_EQ(FitWithin(QSize(640, 480), QSize(512, 512)), QSize(512, 384));
    EXPECT_EQ(FitWithin(QSize(300, 300), QSize(512, 512)), QSize(300, 300));
    // An unset limit means no limit.
    EXPECT_EQ(FitWithin(QSize(600, 600), QSize()), QSize(600, 600));
    // The width would scale to about 0.06 and is held at 1.
    EXPECT_EQ(FitWithin(QSize(1, 9000), QSize(512, 512)), QSize(1, 512));
}

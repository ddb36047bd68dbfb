#include "engine/ui/sprite.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

namespace engine::ui {
namespace {

// The live sprites by id. QML may ask for an image from its loader threads, hence the lock.
struct Registry {
    QMutex lock;
    QHash<quint64, QImage> images;
    std::atomic<quint64> nextId{0};
};

Registry& Sprites() {
    static Registry registry;
    return registry;
}

// The size that covers `requested` with the picture's aspect, or `size` when that would not be smaller.
QSize CoverSize(QSize size, QSize requested) {
    if (size.isEmpty()) return size;
    const double across = requested.width() > 0 ? double(requested.width()) / size.width() : 0.0;
    const double down = requested.height() > 0 ? double(requested.height()) / size.height() : 0.0;
    const double factor = std::max(across, down);
    if (factor <= 0.0 || factor >= 1.0) return size;
    return {std::max(1, static_cast<int>(std::ceil(size.width() * factor))),
            std::max(1, static_cast<int>(std::ceil(size.height() * factor)))};
}

// A picture of a format that cannot be shrunk while it is read is not read above this size.
constexpr qint64 MAX_WHOLE_READ_BYTES = 64 * 1024 * 1024;

struct PngHeader {
    int width;
    int height;
    bool interlaced;
};

// The PNG's size from its first chunk; nothing when the bytes are not a PNG.
std::optional<PngHeader> ReadPngHeader(const QByteArray& bytes) {
    static const QByteArray SIGNATURE("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 33 || !bytes.startsWith(SIGNATURE) || bytes.mid(12, 4) != "IHDR") return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 width = qFromBigEndian<quint32>(data + 16);
    const quint32 height = qFromBigEndian<quint32>(data + 20);
    if (width == 0 || height == 0 || width > PNG_USER_WIDTH_MAX || height > PNG_USER_HEIGHT_MAX)
        return std::nullopt;
    return PngHeader{static_cast<int>(width), static_cast<int>(height), data[28] != 0};
}

// Where the pixels of each of Adam7's seven passes lie.
constexpr int PASS_X0[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int PASS_DX[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int PASS_Y0[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int PASS_DY[7] = {8, 8, 8, 4, 4, 2, 2};

// Averages a PNG's pixels, read one line at a time as RGBA, into the cells of a smaller picture: each
// pixel counts once, in the cell it falls in. Only a line of the PNG is held; an interlaced PNG, whose
// lines come in seven passes, adds up every cell at once.
class PngShrinker {
public:
    PngShrinker(const QByteArray& bytes, const PngHeader& header, QSize size)
        : _bytes(bytes),
          _header(header),
          _columns(size.width()),
          _rows(size.height()),
          _image(size, QImage::Format_ARGB32_Premultiplied),
          _line(static_cast<std::size_t>(header.width) * 4),
          _cellOf(static_cast<std::size_t>(header.width)),
          _sums(static_cast<std::size_t>(_columns) * (header.interlaced ? _rows : 1) * 5) {
        for (int x = 0; x < header.width; ++x)
            _cellOf[static_cast<std::size_t>(x)] = static_cast<int>(qint64(x) * _columns / header.width);
    }

    QImage Read() {
        if (_image.isNull()) return {};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Warning);
        if (!png) return {};
        png_infop info = png_create_info_struct(png);
        const bool read = info && ReadGuarded(png, info);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return read ? _image : QImage();
    }

private:
    static void Warning(png_structp, png_const_charp) {}
    static void Bytes(png_structp png, png_bytep out, png_size_t count) {
        auto* self = static_cast<PngShrinker*>(png_get_io_ptr(png));
        if (static_cast<std::size_t>(self->_bytes.size()) - self->_at < count) png_error(png, "cut short");
        std::memcpy(out, self->_bytes.constData() + self->_at, count);
        self->_at += count;
    }

    // libpng reports an error by jumping back here: nothing between owns anything.
    bool ReadGuarded(png_structp png, png_infop info) {
        if (setjmp(png_jmpbuf(png))) return false;
        return ReadLines(png, info);
    }

    [[gnu::noinline]] bool ReadLines(png_structp png, png_infop info) {
        png_set_read_fn(png, this, Bytes);
        png_read_info(png, info);
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (static_cast<int>(png_get_image_width(png, info)) != _header.width ||
            static_cast<int>(png_get_image_height(png, info)) != _header.height ||
            png_get_rowbytes(png, info) != _line.size() || passes != (_header.interlaced ? 7 : 1)) {
            return false;
        }
        const bool interlaced = passes == 7;
        for (int pass = 0; pass < passes; ++pass) {
            const int x0 = interlaced ? PASS_X0[pass] : 0;
            const int dx = interlaced ? PASS_DX[pass] : 1;
            for (int y = 0; y < _header.height; ++y) {
                png_read_row(png, _line.data(), nullptr);
                if (interlaced && (y < PASS_Y0[pass] || (y - PASS_Y0[pass]) % PASS_DY[pass] != 0)) continue;
                const int row = static_cast<int>(qint64(y) * _rows / _header.height);
                if (!interlaced && row != _row) {
                    Write(0, _row);
                    _row = row;
                }
                Add(interlaced ? row : 0, x0, dx);
            }
        }
        if (interlaced) {
            for (int row = 0; row < _rows; ++row) Write(row, row);
        } else {
            Write(0, _row);
        }
        return true;
    }

    // Premultiplied sums, so that a transparent pixel lends no colour.
    void Add(int band, int x0, int dx) {
        quint64* sums = _sums.data() + static_cast<std::size_t>(band) * _columns * 5;
        for (int x = x0; x < _header.width; x += dx) {
            const png_byte* pixel = _line.data() + static_cast<std::size_t>(x) * 4;
            quint64* cell = sums + static_cast<std::size_t>(_cellOf[static_cast<std::size_t>(x)]) * 5;
            const quint64 alpha = pixel[3];
            cell[0] += pixel[0] * alpha;
            cell[1] += pixel[1] * alpha;
            cell[2] += pixel[2] * alpha;
            cell[3] += alpha;
            cell[4] += 1;
        }
    }

    void Write(int band, int row) {
        quint64* sums = _sums.data() + static_cast<std::size_t>(band) * _columns * 5;
        auto* out = reinterpret_cast<QRgb*>(_image.scanLine(row));
        for (int column = 0; column < _columns; ++column) {
            quint64* cell = sums + static_cast<std::size_t>(column) * 5;
            const quint64 count = std::max<quint64>(cell[4], 1);
            auto average = [&](quint64 sum, quint64 scale) {
                return static_cast<int>((sum + scale * count / 2) / (scale * count));
            };
            out[column] = qRgba(average(cell[0], 255), average(cell[1], 255), average(cell[2], 255),
                                average(cell[3], 1));
            std::fill(cell, cell + 5, 0);
        }
    }

    const QByteArray& _bytes;
    std::size_t _at = 0;
    PngHeader _header;
    int _columns;
    int _rows;
    QImage _image;
    std::vector<png_byte> _line;
    std::vector<int> _cellOf;
    // Per cell: red, green and blue times alpha, alpha, pixels.
    std::vector<quint64> _sums;
    int _row = 0;
};

QImage ReadPngShrunk(const QByteArray& bytes, const PngHeader& header, QSize size) {
    return PngShrinker(bytes, header, size).Read();
}

// The middle of `image` with the aspect of `size` (as PreserveAspectCrop shows it), its corners cut round
// and left transparent, `radius` being pixels at `size`: a Qt Quick Image cannot round its own corners
// without a shader. A picture smaller than `size` keeps its pixels, its radius scaled with it.
QImage RoundedCrop(const QImage& image, QSize size, double radius) {
    const QSize shown = size.scaled(image.size(), Qt::KeepAspectRatio).boundedTo(image.size());
    radius *= double(shown.width()) / size.width();
    QImage rounded(shown, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), shown), radius, radius);
    painter.setClipPath(path);
    const QPoint offset((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2);
    painter.drawImage(QPoint(0, 0), image, QRect(offset, shown));
    return rounded;
}

}  // namespace

QSize FitWithin(QSize size, QSize bounds) {
    if (bounds.isEmpty() || size.isEmpty()) return size;
    if (size.width() <= bounds.width() && size.height() <= bounds.height()) return size;
    const QSize fitted = size.scaled(bounds, Qt::KeepAspectRatio);
    return {std::max(1, fitted.width()), std::max(1, fitted.height())};
}

QImage DecodePicture(const QByteArray& bytes, QSize maxSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = maxSize.isEmpty() ? QSize() : reader.size();
    const QSize fitted = FitWithin(size, maxSize);
    if (fitted != size) {
        // Qt's PNG reader shrinks only some kinds of PNG while reading (8-bit colour, not interlaced) and
        // makes the full bitmap of the others, a palette's included: every PNG is shrunk here instead.
        if (const std::optional<PngHeader> png = ReadPngHeader(bytes))
            return ReadPngShrunk(bytes, *png, fitted);
        // JPEG is shrunk while it is decoded; another format is read whole first, unless that is too big.
        if (reader.format() != "jpeg" && qint64(size.width()) * size.height() * 4 > MAX_WHOLE_READ_BYTES)
            return {};
        reader.setScaledSize(fitted);
    }
    QImage image = reader.read();
    // A format that cannot tell its size before reading is shrunk after.
    const QSize read = FitWithin(image.size(), maxSize);
    if (!image.isNull() && read != image.size())
        image = image.scaled(read, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

struct Sprite::Data {
    quint64 id;
    QImage image;
    QString source;

    ~Data() {
        Registry& registry = Sprites();
        QMutexLocker locker(&registry.lock);
        registry.images.remove(id);
    }
};

Sprite Sprite::FromImage(QImage image) {
    Sprite sprite;
    if (image.isNull()) return sprite;
    Registry& registry = Sprites();
    const quint64 id = ++registry.nextId;
    {
        QMutexLocker locker(&registry.lock);
        registry.images.insert(id, image);
    }
    // Made in place: a temporary would unregister the picture when it goes.
    sprite._data = std::shared_ptr<const Data>(
        new Data{id, std::move(image), QStringLiteral("image://%1/%2").arg(SpriteProvider::NAME).arg(id)});
    return sprite;
}

const QImage& Sprite::Image() const {
    static const QImage none;
    return _data ? _data->image : none;
}

QString Sprite::Source() const {
    return _data ? _data->source : QString();
}

SpriteProvider::SpriteProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SpriteProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype query = id.indexOf(u'?');
    const QStringView number = QStringView(id).left(query);
    QImage image;
    {
        Registry& registry = Sprites();
        QMutexLocker locker(&registry.lock);
        image = registry.images.value(number.toULongLong());
    }
    if (size) *size = image.size();
    const QSize cover = CoverSize(image.size(), requestedSize);
    if (cover != image.size()) image = image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString corners = QStringLiteral("corners=");
    if (query < 0 || !QStringView(id).sliced(query + 1).startsWith(corners)) return image;
    const double radius = QStringView(id).sliced(query + 1 + corners.size()).toDouble();
    if (image.isNull() || requestedSize.width() <= 0 || requestedSize.height() <= 0 || radius <= 0)
        return image;
    return RoundedCrop(image, requestedSize, radius);
}

}  // namespace engine::ui

#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>

#include <memory>

namespace engine::ui {

// `size` shrunk to fit within `bounds`, aspect kept (each side at least 1); `size` itself when it fits
// already or `bounds` is empty.
QSize FitWithin(QSize size, QSize bounds);

// Decodes a picture (PNG, JPEG, ...) to fit within `maxSize`, aspect kept, never enlarged: the decoder
// scales while reading, so the full-size bitmap is never made. A picture that fits, or an empty
// `maxSize`, is read exactly as QImage::fromData reads it. Null when the bytes are no picture. Any thread.
QImage DecodePicture(const QByteArray& bytes, QSize maxSize);

// A picture made in C++ (a downloaded artwork) that QML can show: its `source` is an "image://sprites/..."
// address served by SpriteProvider while any copy of the sprite lives. It covers the whole picture, is
// clamped at its edges (never tiled) and pivots at its bottom-left corner.
class Sprite {
public:
    Sprite() = default;
    // Null for a null image.
    static Sprite FromImage(QImage image);

    bool IsNull() const { return !_data; }
    const QImage& Image() const;
    // The address for an engine::ui::Image's source; empty for a null sprite.
    QString Source() const;
    QPointF Pivot() const { return {0.0, 0.0}; }

private:
    struct Data;
    std::shared_ptr<const Data> _data;
};

// Serves the live sprites to QML; register one per QML engine under "sprites". An Image's sourceSize gets
// a copy scaled down to cover it (for PreserveAspectCrop), aspect kept; a side of 0 leaves that side free;
// a sprite already that small is served as it is. With "?corners=R" after the id, what PreserveAspectCrop
// would show of that copy is served alone, its corners rounded to R pixels of the requested size.
class SpriteProvider : public QQuickImageProvider {
public:
    static inline const QString NAME = QStringLiteral("sprites");
    SpriteProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace engine::ui

#pragma once

#include <QImage>
#include <QPointF>
#include <QQuickImageProvider>
#include <QString>

#include <memory>

namespace engine::ui {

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

// Serves the live sprites to QML; register one per QML engine under "sprites".
class SpriteProvider : public QQuickImageProvider {
public:
    static inline const QString NAME = QStringLiteral("sprites");
    SpriteProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace engine::ui

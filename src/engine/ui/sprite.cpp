#include "engine/ui/sprite.h"

#include <QHash>
#include <QMutex>

#include <atomic>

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

}  // namespace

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
    QImage image;
    {
        Registry& registry = Sprites();
        QMutexLocker locker(&registry.lock);
        image = registry.images.value(id.toULongLong());
    }
    if (size) *size = image.size();
    if (!image.isNull() && requestedSize.isValid() && requestedSize != image.size()) {
        image = image.scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

}  // namespace engine::ui

#include "engine/ui/sprite.h"

#include <gtest/gtest.h>

using engine::ui::Sprite;
using engine::ui::SpriteProvider;

TEST(Sprite, IsServedToQmlWhileACopyLives) {
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    SpriteProvider provider;
    QString id;
    {
        const Sprite sprite = Sprite::FromImage(picture);
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is what is tested.
        const Sprite copy = sprite;
        ASSERT_TRUE(copy.Source().startsWith(QStringLiteral("image://sprites/")));
        id = copy.Source().section(u'/', -1);
        QSize size;
        EXPECT_EQ(provider.requestImage(id, &size, {}), picture);
        EXPECT_EQ(size, QSize(4, 2));
        EXPECT_EQ(provider.requestImage(id, nullptr, QSize(8, 4)).size(), QSize(8, 4));
        EXPECT_EQ(copy.Pivot(), QPointF(0, 0));
    }
    EXPECT_TRUE(provider.requestImage(id, nullptr, {}).isNull());
    EXPECT_TRUE(Sprite::FromImage(QImage()).IsNull());
}

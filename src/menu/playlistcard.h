#pragma once

#include "colour/color.h"
#include "colour/toggles.h"
#include "common/musicdata.h"
#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/routine.h"
#include "engine/ui/components.h"
#include "engine/ui/sprite.h"
#include "menu/cardcolours.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>

#include <deque>
#include <functional>

namespace Huemark::Palette {
class Palette;
}
namespace shell {
class ScreenContext;
}

namespace menu {

// Works out cards' colours one card a frame: quantizing is about half a millisecond, a column of cards at
// once would stall the frame.
class PaletteQueue : public engine::Behaviour {
    Q_OBJECT

public:
    void Add(std::function<void()> job);

private:
    engine::Routine<> Drain();

    std::deque<std::function<void()>> _jobs;
    engine::RoutineHandle _drain;
};

// One playlist in a list, grid or featured slot: artwork (fetched once the card has been on screen), colours
// from the artwork's palette, title, song count, description, the favourite heart, and an overlay once
// today's game is finished. Tapping it opens the game.
class Playlist : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screens that list playlists")
    Q_PROPERTY(engine::ui::Image* playlistImage MEMBER _playlistImage CONSTANT)
    Q_PROPERTY(engine::ui::Label* playlistTitleText MEMBER _playlistTitleText CONSTANT)
    Q_PROPERTY(engine::ui::Label* descriptionText MEMBER _descriptionText CONSTANT)
    Q_PROPERTY(engine::ui::Label* songCountText MEMBER _songCountText CONSTANT)
    Q_PROPERTY(engine::ui::Image* backgroundImage MEMBER _backgroundImage CONSTANT)
    Q_PROPERTY(engine::ui::Image* gradientImage MEMBER _gradientImage CONSTANT)
    Q_PROPERTY(colour::FavouriteButton* favouriteButton MEMBER _favouriteButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* favouriteToggle MEMBER _favouriteToggle CONSTANT)
    Q_PROPERTY(engine::Element* completedOverlay MEMBER _completedOverlay CONSTANT)
    Q_PROPERTY(engine::ui::Button* mainButton MEMBER _mainButton CONSTANT)
    Q_PROPERTY(QString playlistId READ PlaylistId NOTIFY playlistIdChanged)
    // Within a screen's height of the screen, by the settled layout: only such a card is drawn in full, so
    // that a long list costs little beyond what is near the screen.
    Q_PROPERTY(bool nearScreen READ IsNearScreen NOTIFY nearScreenChanged)
    // What the card draws, from its background and gradient colours (CardColours).
    Q_PROPERTY(QColor shownBackground READ ShownBackground NOTIFY coloursChanged)
    Q_PROPERTY(QColor shownGradient READ ShownGradient NOTIFY coloursChanged)
    Q_PROPERTY(QColor ink READ Ink NOTIFY coloursChanged)
    Q_PROPERTY(QColor inkDim READ InkDim NOTIFY coloursChanged)
    // Whether the playlist is among the favourites (for the heart's name; the heart draws its own tween).
    Q_PROPERTY(bool favourite READ IsFavourite NOTIFY favouriteChanged)

public:
    // The colour when no palette swatch is there at all.
    static inline const FloatColor DARK_GREY{0.1215686f, 0.1215686f, 0.1215686f, 1.0f};

    // Optional parts may be null.
    struct Layout {
        engine::ui::Image* playlistImage = nullptr;
        engine::ui::Label* playlistTitleText = nullptr;
        engine::ui::Label* descriptionText = nullptr;
        engine::ui::Label* songCountText = nullptr;
        engine::ui::Image* backgroundImage = nullptr;
        engine::ui::Image* gradientImage = nullptr;
        colour::FavouriteButton* favouriteButton = nullptr;
        engine::ui::Button* favouriteToggle = nullptr;
        engine::Element* completedOverlay = nullptr;
        engine::ui::Button* mainButton = nullptr;
    };

    Playlist(const Layout& layout, shell::ScreenContext& context, PaletteQueue* palettes);

    void SetId(const QString& playlistId);
    QString PlaylistId() const { return _playlistId; }
    void Setup(MusicData::PlaylistPtr playlistResponse);
    const MusicData::PlaylistPtr& PlaylistResponse() const { return _playlistResponse; }
    void LoadGame();
    void ToggleFavourite();

    bool WasVisible() const { return _wasVisible; }
    // Whether the card's rectangle overlaps the screen; touching its edge is not enough.
    bool IsVisible() const;
    // More than a screen's height above or below the screen.
    bool IsFarOffScreen() const;
    bool HoldsArtwork() const { return !_sprite.IsNull(); }
    bool IsNearScreen() const { return _nearScreen; }
    const CardColours& Colours() const { return _colours; }
    QColor ShownBackground() const { return _colours.background; }
    QColor ShownGradient() const { return _colours.gradient; }
    QColor Ink() const { return _colours.ink; }
    QColor InkDim() const { return _colours.inkDim; }
    bool IsFavourite() const { return _favourite; }

    // The next present colour of the palette from `offset` (advanced past every colour read), in the order
    // light vibrant, vibrant, dark vibrant, light muted, muted, dark muted; dark grey after six misses.
    static FloatColor ExtractColour(const Huemark::Palette::Palette& palette, int& offset);
    // The artwork's anchors that fill a square frame without distortion, centred.
    static std::pair<QPointF, QPointF> FillAnchors(QSize image, QPointF anchorMin, QPointF anchorMax);

signals:
    void playlistIdChanged();
    void nearScreenChanged();
    void coloursChanged();
    void favouriteChanged();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh();
    void SetFavouriteInstant();
    void SetFavourite(bool favourite, bool snap);
    void UpdateColours();
    void LoadImage();
    void SetImage(const engine::ui::Sprite& image);
    void TestVisibilitySoon();
    engine::Routine<> TestVisibilityNextFrame();
    void TestVisibility();
    // Opens the game of the card's playlist, or says that it has no tracks.
    void Open();
    // Fetches the playlist afresh, keeps it and opens its game.
    engine::Routine<> Refetch();

    engine::ui::Image* _playlistImage;
    engine::ui::Label* _playlistTitleText;
    engine::ui::Label* _descriptionText;
    engine::ui::Label* _songCountText;
    engine::ui::Image* _backgroundImage;
    engine::ui::Image* _gradientImage;
    colour::FavouriteButton* _favouriteButton;
    engine::ui::Button* _favouriteToggle;
    engine::Element* _completedOverlay;
    engine::ui::Button* _mainButton;
    shell::ScreenContext& _context;
    PaletteQueue* _palettes;

    QString _playlistId;
    MusicData::PlaylistPtr _playlistResponse;
    QString _startingSpriteName = QStringLiteral("GenericLogo");
    bool _wasVisible = false;
    bool _nearScreen = false;
    bool _favourite = false;
    CardColours _colours;
    engine::RoutineHandle _visibilityTest;
    // The shown artwork, kept alive for QML.
    engine::ui::Sprite _sprite;
    engine::Subscription _refresh;
    std::vector<engine::Subscription> _clicks;
    // Why the cache may have dropped this copy: its artwork did not come, or a game was opened from it (with
    // it in the cache), which drops it on a failure. Put back, it would fail the same way on every tap.
    bool _artworkFailed = false;
    bool _opened = false;
    engine::RoutineHandle _refetch;
};

}  // namespace menu

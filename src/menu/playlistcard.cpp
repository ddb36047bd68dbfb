/*
 * Runs a playlist card from its id to the start of a game, and spreads the colour extraction of
 * all cards over frames. SetId comes first, then Setup fills the texts and asks for the artwork;
 * LoadImage fetches it only for a card marked visible, and SetImage shows it and queues a palette
 * job that recolours the card. _wasVisible ties scrolling to loading: the visibility test and
 * Refresh set it, LoadImage obeys it. A tap goes through LoadGame, which uses the playlist cache
 * together with _artworkFailed and _opened to choose between opening the playlist held and
 * fetching it again.
 */
#include "menu/playlistcard.h"

#include "colour/palette/palette.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "music/musicmanager.h"
#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "saves/playlistssave.h"
#include "shell/screencontext.h"

namespace menu {

// A drain that is already running picks the new job up, since its loop looks at the queue again
// after each frame. Starting a second one would run two jobs in a frame.
void PaletteQueue::Add(std::function<void()> job) {
    _jobs.push_back(std::move(job));
    if (!_drain.IsRunning()) _drain = StartRoutine(Drain());
}

engine::Routine<> PaletteQueue::Drain() {
    while (!_jobs.empty()) {
        // Taken out of the queue before it runs, so a job that adds another does not disturb the
        // entry being worked on.
        std::function<void()> job = std::move(_jobs.front());
        _jobs.pop_front();
        job();
        // Waits after the last job too, so a job added right behind it still gets a frame of its
        // own.
        co_await engine::NextFrame();
    }
}

Playlist::Playlist(const Layout& layout, shell::ScreenContext& context, PaletteQueue* palettes)
    : _playlistImage(layout.playlistImage),
      _playlistTitleText(layout.playlistTitleText),
      _descriptionText(layout.descriptionText),
      _songCountText(layout.songCountText),
      _backgroundImage(layout.backgroundImage),
      _gradientImage(layout.gradientImage),
      _favouriteButton(layout.favouriteButton),
      _favouriteToggle(layout.favouriteToggle),
      _completedOverlay(layout.completedOverlay),
      _mainButton(layout.mainButton),
      _context(context),
      _palettes(palettes) {
    // The description, song count, background and gradient may be null, and each use of them tests
    // for that.
    Q_ASSERT(_playlistImage && _playlistTitleText && _favouriteButton && _favouriteToggle &&
             _completedOverlay && _mainButton && _palettes);
    _clicks.push_back(_mainButton->OnClicked.Subscribe([this] { LoadGame(); }));
    _clicks.push_back(_favouriteToggle->OnClicked.Subscribe([this] { ToggleFavourite(); }));
    // A palette job sets the colour on the images, and this signal carries it back into the card's
    // own colours.
    for (engine::ui::Image* colour : {_backgroundImage, _gradientImage}) {
        if (colour) connect(colour, &engine::ui::Image::colorChanged, this, &Playlist::UpdateColours);
    }
    UpdateColours();
}

void Playlist::UpdateColours() {
    // Without its own colour a part shows the other; without either, the colour of an empty palette.
    const QColor fallback = QColor::fromRgbF(DARK_GREY.r, DARK_GREY.g, DARK_GREY.b, DARK_GREY.a);
    const QColor background = _backgroundImage ? _backgroundImage->GetColor()
                              : _gradientImage ? _gradientImage->GetColor()
                                               : fallback;
    const QColor gradient = _gradientImage ? _gradientImage->GetColor() : background;
    const CardColours colours = CardColours::For(background, gradient);
    // Compares the derived colours, not the image colours, so a change that leaves all four as
    // they were sends no signal.
    if (colours.background == _colours.background && colours.gradient == _colours.gradient &&
        colours.ink == _colours.ink && colours.inkDim == _colours.inkDim)
        return;
    _colours = colours;
    emit coloursChanged();
}

void Playlist::Awake() {
    // Has to be read before any artwork is set. Refresh compares against it to see that no artwork
    // is showing, and TestVisibility puts it back when the picture is released.
    _startingSpriteName = _playlistImage->GetSource();
    // The visibility test runs when the card moves on screen (or the screen changes), not every frame, so
    // that a still list costs nothing.
    connect(GetElement(), &engine::Element::screenRectChanged, this,
            [this] { engine::Guard("card visibility", this, [this] { TestVisibilitySoon(); }); });
}

// Once a frame at most, on the next frame: by then the layout has settled. A list being laid out reports
// its cards where they pass on the way (all at its top, say) before it puts them in place.
void Playlist::TestVisibilitySoon() {
    // A test already waiting covers this move as well, because it reads the position only when it
    // runs.
    if (_visibilityTest.IsRunning() || !GetElement()->IsActiveInHierarchy()) return;
    _visibilityTest = StartRoutine(TestVisibilityNextFrame());
}

engine::Routine<> Playlist::TestVisibilityNextFrame() {
    co_await engine::NextFrame();
    TestVisibility();
}

void Playlist::TestVisibility() {
    // The empty rectangle needs its own test: IsFarOffScreen answers false for it, which would
    // make a card without a place count as near.
    const bool near = !GetElement()->GetScreenRect().isEmpty() && !IsFarOffScreen();
    if (near != _nearScreen) {
        _nearScreen = near;
        emit nearScreenChanged();
    }
    if (!_wasVisible) {
        if (!IsVisible()) return;
        // Set before the call, since LoadImage does nothing while the flag is false.
        _wasVisible = true;
        LoadImage();
        return;
    }
    // Scrolled well away (a screen's height beyond the edge): the decoded picture goes, and comes back
    // with the card, so that a long list holds only the artwork near the screen. The colours stay.
    if (!_sprite.IsNull() && IsFarOffScreen()) {
        // Clearing the flag along with the picture lets the next test that finds the card on
        // screen load it again. Loading starts at the screen's edge and release a full height
        // beyond, so small scrolls around the edge do not alternate between the two.
        _sprite = {};
        _playlistImage->SetSource(_startingSpriteName);
        _wasVisible = false;
    }
}

bool Playlist::IsFarOffScreen() const {
    const QRectF rect = GetElement()->GetScreenRect();
    const QSizeF screen = GetElement()->GetRuntime().ScreenSize();
    // An unknown size is not taken for far away, so a card that has not been laid out keeps its
    // picture.
    if (rect.isEmpty() || screen.isEmpty()) return false;
    // On a screen 1000 high this means a bottom edge above -1000 or a top edge below 2000, which
    // is one height past either edge. Sideways distance does not count.
    return rect.bottom() < -screen.height() || rect.top() > 2 * screen.height();
}

void Playlist::OnEnable() {
    Refresh();
    _refresh = _context.OnUIRefresh.Subscribe([this] { Refresh(); });
}

void Playlist::OnDisable() {
    _refresh = {};
}

bool Playlist::IsVisible() const {
    const QRectF rect = GetElement()->GetScreenRect();
    const QSizeF screen = GetElement()->GetRuntime().ScreenSize();
    if (rect.isEmpty() || screen.isEmpty()) return false;
    // Any overlap is enough, but touching is not: on a screen 1000 high, a card whose top is at
    // 1000 is not visible.
    return rect.left() < screen.width() && rect.right() > 0 && rect.top() < screen.height() &&
           rect.bottom() > 0;
}

// Changes the id alone; texts and artwork stay until Setup. Call it before Setup, which looks up
// favourite and daily progress by this id, not by the one in the playlist.
void Playlist::SetId(const QString& playlistId) {
    if (_playlistId == playlistId) return;
    _playlistId = playlistId;
    emit playlistIdChanged();
}

// May be called again with a newer copy of the playlist. Null is ignored and the card keeps what
// it shows.
void Playlist::Setup(MusicData::PlaylistPtr playlistResponse) {
    if (!playlistResponse) return;
    _playlistResponse = std::move(playlistResponse);
    const QString& name = _playlistResponse->name;
    _playlistTitleText->SetText(name);
    GetElement()->setObjectName(QStringLiteral("Playlist - ") + name);
    if (_songCountText) {
        // An unknown length and a length of 0 both read "Loading songs".
        const qsizetype count = _playlistResponse->length().value_or(0);
        _songCountText->SetText(
            QStringLiteral("%1 songs").arg(count > 0 ? QString::number(count) : QStringLiteral("Loading")));
    }
    if (_descriptionText) _descriptionText->SetText(_playlistResponse->description);
    SetFavouriteInstant();
    _completedOverlay->SetActive(_context.DailyProgress().GetGame(_playlistId)->Complete);
    // Does nothing for a card not yet marked visible; TestVisibility makes the call once it comes
    // on screen.
    LoadImage();
}

void Playlist::SetFavouriteInstant() {
    SetFavourite(_context.Favourites().Get().contains(_playlistId), true);
}

void Playlist::SetFavourite(bool favourite, bool snap) {
    // The button is told even when the value is unchanged, since its look may not match yet at the
    // first showing; the signal below goes out only on a change.
    _favouriteButton->Transition(favourite, snap);
    if (favourite == _favourite) return;
    _favourite = favourite;
    emit favouriteChanged();
}

void Playlist::Refresh() {
    // Comes first because LoadImage, at the end, depends on the flag, and the card may have moved
    // while it was disabled.
    _wasVisible = IsVisible();
    SetFavouriteInstant();
    if (!_playlistId.isEmpty())
        _completedOverlay->SetActive(_context.DailyProgress().GetGame(_playlistId)->Complete);
    // The starting picture still showing means no artwork has been set or it was released, so
    // another attempt is due.
    if (_playlistImage->GetSource() == _startingSpriteName) LoadImage();
}

void Playlist::LoadImage() {
    if (!_playlistResponse || _playlistResponse->image.isEmpty() || !_wasVisible) return;
    _playlistImage->GetElement()->setObjectName(QStringLiteral("PlaylistImage-") + _playlistResponse->name);
    // An inactive card starts no request; OnEnable reaches this method again through Refresh.
    if (!GetElement()->IsActiveInHierarchy()) return;
    MusicManager* music = _context.GetMusicManager();
    if (!music) return;
    StartRoutine(
        music->LoadImage(_playlistResponse->image, [this](engine::ui::Sprite image) { SetImage(image); }));
}

// Stretches the anchors along the longer side so that the picture covers a square parent
// undistorted. For 200 x 100, e is (2 - 1) * 0.5 = 0.5, and x runs from -0.5 to 1.5, twice the
// parent's width, centred. The other axis keeps the anchors passed in, and a square picture
// changes neither.
std::pair<QPointF, QPointF> Playlist::FillAnchors(QSize image, QPointF anchorMin, QPointF anchorMax) {
    if (image.height() > image.width()) {
        const double e = (static_cast<double>(image.height()) / image.width() - 1.0) * 0.5;
        anchorMin.setY(-e);
        anchorMax.setY(1.0 + e);
    } else if (image.width() > image.height()) {
        const double e = (static_cast<double>(image.width()) / image.height() - 1.0) * 0.5;
        anchorMin.setX(-e);
        anchorMax.setX(1.0 + e);
    }
    return {anchorMin, anchorMax};
}

void Playlist::SetImage(const engine::ui::Sprite& image) {
    // The stored copy goes together with the flag: LoadGame needs both, the missing entry and
    // _artworkFailed, to know that it must ask the service again.
    if (image.IsNull()) {
        _artworkFailed = true;
        _context.Playlists().Remove(_playlistId);
        return;
    }
    // Scrolled well away while the picture was on its way: it goes, as it would have had it come in time,
    // and is fetched again when the card comes back.
    if (IsFarOffScreen()) {
        // With the flag cleared, TestVisibility treats the card's return as a first appearance and
        // loads again.
        _wasVisible = false;
        return;
    }
    _sprite = image;
    _playlistImage->SetSource(image.Source());
    engine::Element* artwork = _playlistImage->GetElement();
    const auto [anchorMin, anchorMax] =
        FillAnchors(image.Image().size(), artwork->GetAnchorMin(), artwork->GetAnchorMax());
    artwork->SetAnchorMin(anchorMin);
    artwork->SetAnchorMax(anchorMax);
    // Without a background image no palette is made, so a gradient image alone keeps its colour.
    if (!_backgroundImage) return;
    // The picture is shared, not copied: the queue may run after the card has another.
    _palettes->Add([guarded = QPointer<Playlist>(this), sprite = image] {
        // The card may have been destroyed while the job waited its turn.
        Playlist* card = guarded.data();
        if (!card) return;
        const auto palette = Huemark::Palette::Palette::Generate(sprite.Image(), 16);
        // Shared by both calls, so the gradient continues where the background stopped. If the
        // background came from case 0, the gradient starts its search at case 1.
        int offset = 0;
        const FloatColor background = ExtractColour(palette, offset);
        card->_backgroundImage->SetColor(
            QColor::fromRgbF(background.r, background.g, background.b, background.a));
        if (card->_gradientImage) {
            const FloatColor gradient = ExtractColour(palette, offset);
            card->_gradientImage->SetColor(QColor::fromRgbF(gradient.r, gradient.g, gradient.b, gradient.a));
        }
    });
}

// Returns the first colour present, searching from offset and leaving offset one past the hit. Six
// tries visit each kind once whatever the start; if none is present, offset is back where it began
// and the result is DARK_GREY.
FloatColor Playlist::ExtractColour(const Huemark::Palette::Palette& palette, int& offset) {
    const FloatColor none{0, 0, 0, 0};
    for (int tries = 0; tries < 6; ++tries) {
        FloatColor colour;
        switch (offset) {
            case 0:
                colour = palette.GetLightVibrantColor(none);
                break;
            case 1:
                colour = palette.GetVibrantColor(none);
                break;
            case 2:
                colour = palette.GetDarkVibrantColor(none);
                break;
            case 3:
                colour = palette.GetLightMutedColor(none);
                break;
            case 4:
                colour = palette.GetMutedColor(none);
                break;
            default:
                colour = palette.GetDarkMutedColor(none);
                break;
        }
        offset = (offset + 1) % 6;
        const double energy = double(colour.r) * colour.r + double(colour.g) * colour.g +
                              double(colour.b) * colour.b + double(colour.a) * colour.a;
        // A missing colour comes back as four zeros and is passed over. Alpha is part of the sum,
        // so opaque black has an energy of 1 and is accepted.
        if (energy >= 1e-10) return colour;
    }
    return DARK_GREY;
}

void Playlist::ToggleFavourite() {
    // The result is the new state. On becoming a favourite the playlist is also put in the cache,
    // provided the card has one by now.
    const bool active = _context.Favourites().Update(_playlistId);
    if (active && _playlistResponse) _context.Playlists().Update(_playlistId, _playlistResponse);
    SetFavourite(active, false);
}

void Playlist::LoadGame() {
    // An unfilled card has nothing to open, and a second tap during a refetch must not start
    // another.
    if (!_playlistResponse || _refetch.IsRunning()) return;
    Saves::PlaylistsSave& cache = _context.Playlists();
    // Read before the update below, which would otherwise hide that the entry was missing.
    const bool cached = cache.GetPlaylist(_playlistId).has_value();
    // The cache dropped this copy because it failed (its links may point where nothing answers any more):
    // the game gets the playlist as the service gives it now.
    const bool dropped = !cached && (_artworkFailed || _opened);
    // Not cached, yet neither opened nor failed: the copy held was simply not stored, so it is
    // stored now and opened as it is.
    if (!cached && !dropped) cache.Update(_playlistId, _playlistResponse);
    if (!_context.IsInternetReachable()) {
        _context.GetDialogs().ShowConnectionIssueWindow();
        return;
    }
    if (dropped) {
        _refetch = StartRoutine(Refetch());
        return;
    }
    Open();
}

engine::Routine<> Playlist::Refetch() {
    MusicManager* music = _context.GetMusicManager();
    if (!music) co_return;
    // Lives in the coroutine's frame, which lasts through the wait below, so the callback may
    // write to it by reference.
    MusicData::PlaylistPtr fresh;
    auto request = music->GetPlaylist(
        _playlistId,
        [&fresh](const QString&, MusicData::PlaylistPtr playlist) { fresh = std::move(playlist); }, true);
    co_await std::move(request);
    // A failed request was reported by the service's dialog; the next tap asks again.
    if (!fresh) co_return;
    // The new copy starts with a clean record. Left set, either flag would make a later missing
    // cache entry look like a failure of this copy.
    _artworkFailed = false;
    _opened = false;
    _context.Playlists().Update(_playlistId, fresh);
    Setup(fresh);
    Open();
}

// Needs _playlistResponse: LoadGame has checked it, and Refetch has just set it through Setup. An
// unknown length is treated as no songs.
void Playlist::Open() {
    if (_playlistResponse->length().value_or(0) >= 1) {
        // From now on a missing cache entry means the copy was dropped after use, and LoadGame
        // fetches a new one.
        _opened = true;
        _context.GetNavigator().LoadGame(_playlistResponse);
        return;
    }
    _context.GetDialogs().ShowModalWindow(
        QStringLiteral("No Valid Songs"),
        QStringLiteral(
            "We're sorry but we were unable to find any songs in this playlist, try adding more songs or "
            "try another playlist.\n\nIf you think this is a mistake, please try clicking Refresh below."),
        [card = QPointer<Playlist>(this)] {
            // The card may be gone by the time the player presses the button, and again by the
            // time the answer comes, so both steps test the pointer. The answer only refills the
            // card; opening the game takes another tap.
            Playlist* self = card.data();
            if (!self) return;
            MusicManager* music = self->_context.GetMusicManager();
            if (!music) return;
            self->StartRoutine(music->GetPlaylist(
                self->_playlistId,
                [card](const QString&, MusicData::PlaylistPtr playlist) {
                    // A failed refresh was reported by the service; the card stays as it was.
                    if (Playlist* target = card.data(); target && playlist) target->Setup(playlist);
                },
                true));
        },
        true, QStringLiteral("Refresh"), 0);
}

}  // namespace menu

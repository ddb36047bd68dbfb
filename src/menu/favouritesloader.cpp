#include "menu/favouritesloader.h"

#include "saves/dailyprogresssave.h"
#include "saves/favouritessave.h"
#include "shell/screencontext.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace menu {

FavouritesLoader::FavouritesLoader(const Layout& layout, shell::ScreenContext& context)
    : _playlistHolder(layout.playlistHolder),
      _tipText(layout.tipText),
      _toggleButton(layout.toggleButton),
      _hideCompletedButton(layout.hideCompletedButton),
      _refreshIcon(layout.refreshIcon),
      _refreshButton(layout.refreshButton),
      _makeCard(layout.makeCard),
      _requestHost(layout.requestHost ? layout.requestHost : this),
      _context(context) {
    Q_ASSERT(_playlistHolder && _tipText && _toggleButton && _hideCompletedButton && _refreshIcon &&
             _refreshButton && _makeCard);
    _clicks.push_back(_hideCompletedButton->OnClicked.Subscribe([this] { ToggleHideCompleted(); }));
    _clicks.push_back(_refreshButton->OnClicked.Subscribe([this] { ForceRefresh(); }));
}

void FavouritesLoader::OnEnable() {
    _toggleButton->Transition(_hideCompleted, true);
    Rebuild(false);
    // A new day can finish or reopen games under the shown cards.
    _refresh = _context.OnUIRefresh.Subscribe([this] { ApplyVisibilityToAll(); });
}

void FavouritesLoader::OnDisable() {
    _refresh = {};
}

void FavouritesLoader::ToggleHideCompleted() {
    _hideCompleted = !_hideCompleted;
    emit hideCompletedChanged();
    _toggleButton->Transition(_hideCompleted, false);
    ApplyVisibilityToAll();
}

void FavouritesLoader::ForceRefresh() {
    // Back to no turn at the end, so that the next press turns it again.
    _refreshIcon->TweenRotation(REFRESH_SPIN_DEGREES, REFRESH_SPIN_SECONDS,
                                {.onComplete = [icon = _refreshIcon] { icon->SetRotation(0.0); }});
    Rebuild(true);
}

void FavouritesLoader::Rebuild(bool requestAll) {
    // A copy: the service shortens the list it is handed, and the store's own list must stay whole.
    _playlistIds = _context.Favourites().Get();
    _tipText->SetActive(_playlistIds.isEmpty());
    RemoveStaleCards();
    if (_playlistIds.isEmpty()) return;

    QStringList missing;
    for (const QString& id : std::as_const(_playlistIds)) {
        if (Playlist* card = FindCard(id)) {
            // Kept: it moves to the end, so that the cards end up in the favourites' order.
            _playlists.removeOne(card);
            _playlists.append(card);
            _cards.Move(_cards.IndexOf(card), _cards.Count() - 1);
            card->GetElement()->SetAsLastSibling();
            ApplyVisibility(card);
            continue;
        }
        Playlist* card = _makeCard(_playlistHolder);
        card->SetId(id);
        // Hidden until its playlist comes.
        card->GetElement()->SetActive(false);
        _playlists.append(card);
        _cards.Append(card);
        missing.append(id);
    }
    CountShown();

    if (requestAll) {
        RequestPlaylists(_playlistIds);
        return;
    }
    // A card whose request was stopped before its answer came is asked for again.
    std::erase_if(_requests, [](const Request& request) { return !request.handle.IsRunning(); });
    for (const Playlist* card : std::as_const(_playlists)) {
        const QString& id = card->PlaylistId();
        if (card->PlaylistResponse() || missing.contains(id) || !_unanswered.contains(id)) continue;
        const bool pending = std::any_of(_requests.cbegin(), _requests.cend(),
                                         [&](const Request& request) { return request.ids.contains(id); });
        if (!pending) missing.append(id);
    }
    if (!missing.isEmpty()) RequestPlaylists(missing);
}

void FavouritesLoader::RemoveStaleCards() {
    // From the last card to the first.
    for (qsizetype i = _playlists.size() - 1; i >= 0; --i) {
        Playlist* card = _playlists[i];
        if (_playlistIds.contains(card->PlaylistId())) continue;
        _playlists.removeAt(i);
        _cards.Remove(card);
        _unanswered.remove(card->PlaylistId());
        card->GetElement()->Destroy();
    }
    CountShown();
}

void FavouritesLoader::RequestPlaylists(const QStringList& ids) {
    MusicManager* music = _context.GetMusicManager();
    if (!music) return;
    for (const QString& id : ids) _unanswered.insert(id);
    // The service takes out of this list what the cache answers; `ids` stays as asked.
    QStringList asked = ids;
    // The answer may come after this screen was hidden and shown again, or after it went: it finds the cards
    // by their ids then, and never touches one that is gone.
    const engine::RoutineHandle handle = _requestHost->StartRoutine(music->GetPlaylists(
        asked,
        [loader = QPointer<FavouritesLoader>(this), ids](const MusicManager::PlaylistList& playlists) {
            if (FavouritesLoader* self = loader.data()) self->Fill(ids, playlists);
        },
        false));
    if (handle.IsRunning()) _requests.push_back({handle, ids});
}

void FavouritesLoader::Fill(const QStringList& asked, const MusicManager::PlaylistList& playlists) {
    for (const QString& id : asked) _unanswered.remove(id);
    if (!playlists) return;
    for (const MusicData::PlaylistPtr& playlist : *playlists) {
        // Neither an entry that names no playlist nor one no longer a favourite (no card) adds a card.
        if (!playlist) continue;
        Playlist* card = FindCard(playlist->id);
        if (!card) continue;
        card->Setup(playlist);
        ApplyVisibility(card);
    }
    CountShown();
}

Playlist* FavouritesLoader::FindCard(const QString& id) const {
    const auto found = std::find_if(_playlists.cbegin(), _playlists.cend(),
                                    [&](const Playlist* card) { return card->PlaylistId() == id; });
    return found == _playlists.cend() ? nullptr : *found;
}

bool FavouritesLoader::ShowsCard(const Playlist* card) const {
    if (!card->PlaylistResponse()) return false;
    return !_hideCompleted || !_context.DailyProgress().GetGame(card->PlaylistId())->Complete;
}

void FavouritesLoader::ApplyVisibility(Playlist* card) {
    card->GetElement()->SetActive(ShowsCard(card));
}

void FavouritesLoader::ApplyVisibilityToAll() {
    for (Playlist* card : std::as_const(_playlists)) ApplyVisibility(card);
    CountShown();
}

void FavouritesLoader::CountShown() {
    const auto shown =
        static_cast<int>(std::count_if(_playlists.cbegin(), _playlists.cend(), [](const Playlist* card) {
            return card->GetElement()->IsActiveSelf();
        }));
    if (shown == _shownCount) return;
    _shownCount = shown;
    emit shownCountChanged();
}

}  // namespace menu

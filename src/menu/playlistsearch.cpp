#include "menu/playlistsearch.h"

#include "saves/favouritessave.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"
#include "shell/screencontext.h"

#include <QRegularExpression>

#include <utility>

namespace menu {
namespace {

// anchoredPattern: a plain "$" would also match before a final line break, and a pasted id often ends in one.
const QRegularExpression& WholeAppleMusicId() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("pl\\.[a-zA-Z0-9_-]+")));
    return pattern;
}

const QRegularExpression& AppleMusicIdInText() {
    static const QRegularExpression pattern(QStringLiteral("pl\\.[a-zA-Z0-9_-]+"));
    return pattern;
}

const QRegularExpression& WholeSpotifyId() {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9]{22}")));
    return pattern;
}

Playlist* FindById(const QList<Playlist*>& cards, const QString& id) {
    for (Playlist* card : cards) {
        if (card->PlaylistId() == id) return card;
    }
    return nullptr;
}

}  // namespace

bool PlaylistSearch::IsValidAppleMusicPlaylistId(const QString& text) {
    return WholeAppleMusicId().match(text).hasMatch();
}

std::optional<QString> PlaylistSearch::ExtractPlaylistId(const QString& text) {
    const QRegularExpressionMatch match = AppleMusicIdInText().match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(0);
}

bool PlaylistSearch::IsValidSpotifyPlaylistId(const QString& text) {
    return WholeSpotifyId().match(text).hasMatch();
}

PlaylistSearch::PlaylistSearch(const Layout& layout, shell::ScreenContext& context)
    : _inputField(layout.inputField),
      _gridButton(layout.gridButton),
      _verticalButton(layout.verticalButton),
      _gridHolder(layout.gridHolder),
      _verticalHolder(layout.verticalHolder),
      _tipText(layout.tipText),
      _makeGridCard(layout.makeGridCard),
      _makeVerticalCard(layout.makeVerticalCard),
      _searchDelay(layout.searchDelay),
      _useGrid(layout.useGrid),
      _context(context) {
    Q_ASSERT(_inputField && _gridButton && _verticalButton && _gridHolder && _verticalHolder && _tipText &&
             _makeGridCard && _makeVerticalCard);
    _subscriptions.push_back(
        _inputField->OnValueChanged.Subscribe([this](const QString& text) { UpdateResults(text); }));
    _subscriptions.push_back(_inputField->OnSubmit.Subscribe([this](const QString&) { SearchNow(); }));
    _subscriptions.push_back(_gridButton->OnClicked.Subscribe([this] { SwapLayout(); }));
    _subscriptions.push_back(_verticalButton->OnClicked.Subscribe([this] { SwapLayout(); }));
    ApplyLayout();
}

void PlaylistSearch::UpdateResults(const QString& input) {
    StartSearch(input, _searchDelay);
}

void PlaylistSearch::SearchNow() {
    // Already asking the service for this text: a second request would only repeat it.
    if (_searching && !_waiting) return;
    StartSearch(_inputField->GetText(), 0.0);
}

void PlaylistSearch::StartSearch(const QString& input, double delay) {
    Reset();
    if (input.isEmpty()) {
        _tipText->SetActive(true);
        return;
    }
    if (!_context.IsInternetReachable()) {
        _context.GetDialogs().ShowConnectionIssueWindow();
        return;
    }
    _waiting = delay > 0;
    SetSearching(true);
    _currentSearch = StartRoutine(Search(input, delay));
}

engine::Routine<> PlaylistSearch::Search(QString input, double delay) {
    // Every change of the text starts over, so only a text left alone for the whole pause is searched.
    if (delay > 0) co_await engine::WaitSeconds(delay);
    _waiting = false;
    MusicManager* music = _context.GetMusicManager();
    if (!music) {
        SetSearching(false);
        co_return;
    }
    // Only the id goes to the service, never the text around it (the rest of a pasted link).
    const std::optional<QString> id = IsValidAppleMusicPlaylistId(input) ? input : ExtractPlaylistId(input);
    if (id) {
        MusicData::PlaylistPtr found;
        auto lookup = music->GetPlaylist(
            *id, [&found](const QString&, MusicData::PlaylistPtr playlist) { found = std::move(playlist); },
            false);
        co_await std::move(lookup);
        if (found && found->length().value_or(0) == 0) {
            // Nothing to play in it: perhaps the catalogue knows it by that text.
            const int limit = SpotifySearchOnly() ? ID_FALLBACK_LIMIT_OFFICIAL_ONLY : TEXT_LIMIT;
            auto fallback = music->GetSearchResults(
                *id, limit,
                [this](const MusicManager::PlaylistList& results) { HandleSearchResults(results); });
            co_await std::move(fallback);
        } else {
            InstantiateValid(*id, found);
        }
    } else {
        const int limit = SpotifySearchOnly() ? TEXT_LIMIT_OFFICIAL_ONLY : TEXT_LIMIT;
        auto search = music->GetSearchResults(
            input, limit,
            [this](const MusicManager::PlaylistList& results) { HandleSearchResults(results); });
        co_await std::move(search);
    }
    SetSearching(false);
}

void PlaylistSearch::InstantiateValid(const QString& id, const MusicData::PlaylistPtr& playlist) {
    // A failed lookup with nothing cached: the service has told the player.
    if (!playlist) return;
    _currentResponses->append(playlist);
    InstantiatePlaylist(id, playlist);
}

void PlaylistSearch::HandleSearchResults(const MusicManager::PlaylistList& results) {
    if (!results || results->isEmpty()) {
        _tipText->SetActive(true);
        return;
    }
    const QStringList favourites = _context.Favourites().Get();
    const bool officialOnly = SpotifySearchOnly();
    for (const MusicData::PlaylistPtr& playlist : *results) {
        if (!playlist) continue;
        // A favourite found with its tracks renews its cached copy.
        if (playlist->length().value_or(0) >= 1 && favourites.contains(playlist->id))
            _context.Playlists().Update(playlist->id, playlist);
        if (officialOnly && !playlist->official) continue;
        const bool listed =
            std::any_of(_currentResponses->cbegin(), _currentResponses->cend(),
                        [&](const MusicData::PlaylistPtr& response) { return response->id == playlist->id; });
        if (listed) {
            // The same playlist again (its tracks are known now): its cards show it afresh.
            if (Playlist* card = FindById(_currentResultsGrid, playlist->id)) card->Setup(playlist);
            if (Playlist* card = FindById(_currentResultsVertical, playlist->id)) card->Setup(playlist);
            continue;
        }
        _currentResponses->append(playlist);
        InstantiatePlaylist(playlist->id, playlist);
    }
}

void PlaylistSearch::InstantiatePlaylist(const QString& id, const MusicData::PlaylistPtr& playlist) {
    _tipText->SetActive(false);
    MakeCard(_useGrid, id, playlist);
}

Playlist* PlaylistSearch::MakeCard(bool grid, const QString& id, const MusicData::PlaylistPtr& playlist) {
    Playlist* card = grid ? _makeGridCard(_gridHolder) : _makeVerticalCard(_verticalHolder);
    card->SetId(id);
    card->Setup(playlist);
    (grid ? _currentResultsGrid : _currentResultsVertical).append(card);
    (grid ? _gridCards : _verticalCards).Append(card);
    return card;
}

void PlaylistSearch::SwapLayout() {
    _useGrid = !_useGrid;
    ApplyLayout();
    emit useGridChanged();
    const QList<Playlist*>& shown = _useGrid ? _currentResultsGrid : _currentResultsVertical;
    if (!_currentResponses || _currentResponses->isEmpty() || !shown.isEmpty()) return;
    for (const MusicData::PlaylistPtr& playlist : std::as_const(*_currentResponses))
        MakeCard(_useGrid, playlist->id, playlist);
}

void PlaylistSearch::ApplyLayout() {
    _gridButton->GetElement()->SetActive(!_useGrid);
    _verticalButton->GetElement()->SetActive(_useGrid);
    _gridHolder->SetActive(_useGrid);
    _verticalHolder->SetActive(!_useGrid);
}

void PlaylistSearch::Reset() {
    // The whole search is one routine chain: stopping it drops every request it started and every answer
    // still to come, the second call of a text search included.
    StopRoutine(_currentSearch);
    _currentSearch = {};
    _waiting = false;
    SetSearching(false);
    _currentResponses = QList<MusicData::PlaylistPtr>();
    for (Playlist* card : std::exchange(_currentResultsGrid, {})) card->GetElement()->Destroy();
    for (Playlist* card : std::exchange(_currentResultsVertical, {})) card->GetElement()->Destroy();
    _gridCards.Clear();
    _verticalCards.Clear();
}

void PlaylistSearch::OnEnable() {
    if (!std::exchange(_interrupted, false)) return;
    StartSearch(_inputField->GetText(), 0.0);
}

void PlaylistSearch::OnDisable() {
    // Hiding the screen stopped the search (a game opened, another screen chosen): it runs again on return.
    if (_searching) _interrupted = true;
    _waiting = false;
    SetSearching(false);
}

bool PlaylistSearch::SpotifySearchOnly() const {
    return _context.Player().Get().SpotifySearchOnly;
}

void PlaylistSearch::SetSearching(bool searching) {
    if (_searching == searching) return;
    _searching = searching;
    emit searchingChanged();
}

}  // namespace menu

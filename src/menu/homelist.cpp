/*
 * Fills the home screen with playlist cards and keeps the card of the day current.
 * PlaylistLoader::Build settles the list of ids, makes a card per id, then asks the music service
 * for the playlists; each answer passes through Receive to Answered, and _loadedCount and
 * _pendingAnswers between them decide when Complete ends the load screen. The cards have to exist
 * before the requests start, because Receive matches playlists to cards by id. PlaylistFeatured
 * works apart from that: it derives an id from the day number and asks for the playlist when a
 * refresh finds the id changed.
 */
#include "menu/homelist.h"

#include "common/utilities.h"
#include "engine/log.h"
#include "platform/webrequest.h"
#include "saves/playlistssave.h"
#include "shell/screencontext.h"

#include <nlohmann/json.hpp>

namespace menu {

// Parsing throws nothing: with the last argument false, malformed text gives a discarded value,
// which is not an object and so ends as nullopt. Entries that are not strings are skipped, so
// ["a", 5, "b"] gives a and b.
std::optional<RemotePlaylistData> RemotePlaylistData::Parse(const QByteArray& text) {
    const nlohmann::json json =
        nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    RemotePlaylistData data;
    const auto ids = json.find("PlaylistIds");
    if (ids != json.end() && ids->is_array()) {
        for (const nlohmann::json& id : *ids) {
            if (id.is_string()) data.PlaylistIds.append(QString::fromStdString(id.get<std::string>()));
        }
    }
    return data;
}

PlaylistLoader::PlaylistLoader(const Layout& layout, Config config, shell::ScreenContext& context,
                               platform::WebTransport* transport)
    : _playlistHolder(layout.playlistHolder),
      _leavingSoonPlaylistHolder(layout.leavingSoonPlaylistHolder),
      _leavingSoonInfoButton(layout.leavingSoonInfoButton),
      _loadedMarker(layout.loadedMarker),
      _makeCard(layout.makeCard),
      _useServerPlaylists(config.useServerPlaylists),
      _remoteListUrl(std::move(config.remoteListUrl)),
      _playlistIds(std::move(config.playlistIds)),
      _leavingSoonPlaylistIds(std::move(config.leavingSoonPlaylistIds)),
      _context(context),
      _transport(transport) {
    // The transport is not required: when it is null, Build keeps the configured list.
    Q_ASSERT(_playlistHolder && _leavingSoonPlaylistHolder && _leavingSoonInfoButton && _loadedMarker &&
             _makeCard);
    _info = _leavingSoonInfoButton->OnClicked.Subscribe([this] { ShowLeavingSoonInfo(); });
}

// Counts ids, not cards, and looks at the holder anew on each call. With 12 curated and 3
// leaving-soon ids the result is 15 while the leaving-soon holder is active and 12 while it is
// not.
int PlaylistLoader::ExpectedCards() const {
    const bool leavingSoon = _leavingSoonPlaylistHolder->IsActiveInHierarchy();
    return static_cast<int>(_playlistIds.size() + (leavingSoon ? _leavingSoonPlaylistIds.size() : 0));
}

void PlaylistLoader::ShowLeavingSoonInfo() {
    _context.GetDialogs().ShowModalWindow(
        QStringLiteral("Info"),
        QStringLiteral(
            "These playlists will soon be removed from the home screen, but don't worry they will still be "
            "available to play! \n\n If you want to keep easy access to them, simply add them to your "
            "favorites!"),
        nullptr, true, QStringLiteral("Confirm"), 0);
}

void PlaylistLoader::Start() {
    StartRoutine(Build());
}

// Ends the load screen at a later showing when everything has already arrived. Without the _built
// test an empty list would pass before Build has run, since 0 loaded >= 0 expected.
void PlaylistLoader::OnEnable() {
    if (_built && _loadedCount >= ExpectedCards()) _context.GetNavigator().LoadingComplete();
}

engine::Routine<> PlaylistLoader::Build() {
    if (_useServerPlaylists && _transport && _remoteListUrl.isValid() && !_remoteListUrl.isEmpty()) {
        platform::WebRequest request;
        request.url = _remoteListUrl;
        auto fetch = platform::Fetch(*_transport, request);
        const platform::WebResponse response = co_await std::move(fetch);
        // Each failure is only logged: _playlistIds still holds the configured ids, and the cards
        // are built from those.
        switch (response.result) {
            case platform::RequestResult::Success: {
                engine::Log::Info(QStringLiteral("Received: ") + response.Text(), lcMenu());
                const std::optional<RemotePlaylistData> remote = RemotePlaylistData::Parse(response.body);
                if (!remote) {
                    engine::Log::Error(QStringLiteral("Error: the list is not a JSON object"), lcMenu());
                } else if (remote->PlaylistIds.isEmpty()) {
                    engine::Log::Error(QStringLiteral("Loaded 0 playlists"), lcMenu());
                } else {
                    // Replaces the configured list as a whole, and only with at least one id, so
                    // an empty remote list cannot clear the home screen.
                    _playlistIds = remote->PlaylistIds;
                }
                break;
            }
            case platform::RequestResult::ConnectionError:
                engine::Log::Error(QStringLiteral("Connection error when getting web request"), lcMenu());
                break;
            case platform::RequestResult::ProtocolError:
                engine::Log::Error(QStringLiteral("HTTP Error: ") + response.error, lcMenu());
                break;
            default:
                engine::Log::Error(QStringLiteral("Error: ") + response.error, lcMenu());
                break;
        }
    }

    MusicManager* music = _context.GetMusicManager();
    // Taken before the request below, which can shorten _playlistIds; the leaving-soon loop
    // continues its progress numbers from here.
    const int curated = static_cast<int>(_playlistIds.size());
    QList<QObject*> cards;
    for (int i = 0; i < curated; ++i) {
        Playlist* card = _makeCard(_playlistHolder);
        card->SetId(_playlistIds[i]);
        _playlists.append(card);
        cards.append(card);
        // Progress counts cards made, not playlists received: with 10 curated and 2 leaving-soon
        // ids this loop reports 1 of 12 up to 10 of 12.
        _context.GetNavigator().UpdateLoadProgress(i + 1, ExpectedCards());
    }
    _cards.Reset(cards);
    // Read once, so that the number of answers waited for and the decision to send the second
    // request agree even if the holder changes in between.
    const bool leavingSoon = _leavingSoonPlaylistHolder->IsActiveInHierarchy();
    _built = true;
    // Without the service no answer will come, so the load screen ends here with cards that have
    // an id but no playlist.
    if (!music) {
        Complete();
        co_return;
    }
    // Has to be set before the first request starts. An answer arriving while the count is still 0
    // would bring it to -1, which Answered takes for the last one.
    _pendingAnswers = leavingSoon ? 2 : 1;
    // The lists themselves: the service takes out what the cache answers, and the expected count follows.
    StartRoutine(music->GetPlaylists(
        _playlistIds, [this](const MusicManager::PlaylistList& list) { Receive(list); }, false));
    if (leavingSoon) {
        QList<QObject*> later;
        for (int j = 0; j < _leavingSoonPlaylistIds.size(); ++j) {
            Playlist* card = _makeCard(_leavingSoonPlaylistHolder);
            card->SetId(_leavingSoonPlaylistIds[j]);
            _playlists.append(card);
            later.append(card);
            _context.GetNavigator().UpdateLoadProgress(curated + j + 1, ExpectedCards());
        }
        _leavingSoonCards.Reset(later);
        StartRoutine(music->GetPlaylists(
            _leavingSoonPlaylistIds, [this](const MusicManager::PlaylistList& list) { Receive(list); },
            false));
    }
}

// Handles one answer, for either group. A null list fills nothing but still counts as an answer,
// so a request that brought no list cannot hold up the load screen.
void PlaylistLoader::Receive(const MusicManager::PlaylistList& playlists) {
    if (playlists) {
        for (const MusicData::PlaylistPtr& playlist : *playlists) {
            if (!playlist) continue;
            // Stored before the card is looked up, so a playlist that has no card is kept as well.
            _context.Playlists().Update(playlist->id, playlist);
            const auto found =
                std::find_if(_playlists.cbegin(), _playlists.cend(),
                             [&](const Playlist* card) { return card->PlaylistId() == playlist->id; });
            if (found == _playlists.cend()) continue;
            Playlist* card = *found;
            // A playlist without a name loses its card. The card leaves _playlists and the models
            // before its element is destroyed, so that none of them is left pointing at it.
            if (playlist->name.isEmpty()) {
                engine::Log::Error(QStringLiteral("Critical issue with playlist ") + playlist->id, lcMenu());
                _playlists.removeOne(card);
                _cards.Remove(card);
                _leavingSoonCards.Remove(card);
                card->GetElement()->Destroy();
            } else {
                card->Setup(playlist);
            }
            // A removed card counts too: ExpectedCards goes by ids, and its id is still in the
            // list.
            ++_loadedCount;
            if (_loadedCount >= ExpectedCards()) Complete();
        }
    }
    Answered();
}

void PlaylistLoader::Answered() {
    // Counts down even when loading has completed. With two requests the first answer leaves 1 and
    // returns; the second leaves 0 and goes on to complete, however few playlists came.
    if (--_pendingAnswers > 0 || _completed) return;
    // Fewer playlists came than cards wait: every request has answered, so the player is not kept waiting.
    if (_loadedCount < ExpectedCards())
        engine::Log::Warning(
            QStringLiteral("%1 of %2 playlists arrived").arg(_loadedCount).arg(ExpectedCards()), lcMenu());
    Complete();
}

// Can run more than once, as Receive calls it again for further playlists after the expected count
// is reached; _completed holds back only the call from Answered.
void PlaylistLoader::Complete() {
    _completed = true;
    _loadedMarker->SetActive(true);
    _context.GetNavigator().LoadingComplete();
}

PlaylistFeatured::PlaylistFeatured(Playlist* playlist, QStringList playlistIds, shell::ScreenContext& context)
    : _playlist(playlist), _playlistIds(std::move(playlistIds)), _context(context) {
    Q_ASSERT(_playlist);
}

QString PlaylistFeatured::IdForDay(qint64 day) const {
    if (_playlistIds.isEmpty()) return {};
    const qint64 count = _playlistIds.size();
    // C++ keeps the sign of the dividend in %, hence the second step. With 3 ids, day 4 gives
    // index 1, and day -1 gives -1, then 2, the last id.
    return _playlistIds[static_cast<qsizetype>(((day % count) + count) % count)];
}

QString PlaylistFeatured::TodaysPlaylistId() const {
    return IdForDay(static_cast<qint64>(Utilities::DaysSinceEpoch()));
}

QString PlaylistFeatured::GetNextPlaylistId() const {
    return IdForDay(static_cast<qint64>(Utilities::DaysSinceEpoch()) + 1);
}

void PlaylistFeatured::Start() {
    // The scheduler asks for tomorrow's featured playlist through the view.
    if (auto* notifications = engagement::NotificationManager::Instance())
        notifications->DailyNotification(this, this);
}

// Refreshes at once, because refresh signals sent while the card was disabled did not reach it:
// OnDisable drops the subscription.
void PlaylistFeatured::OnEnable() {
    Refresh();
    _refresh = _context.OnUIRefresh.Subscribe([this] { Refresh(); });
}

void PlaylistFeatured::OnDisable() {
    _refresh = {};
}

void PlaylistFeatured::Refresh() {
    if (_playlistIds.isEmpty()) {
        _playlist->GetElement()->SetActive(false);
        return;
    }
    const QString id = TodaysPlaylistId();
    // On an unchanged day a refresh ends here, so repeated UI refreshes send no further requests.
    // With a single configured id that holds for each day after the first.
    if (_playlist->PlaylistId() == id) return;
    _playlist->SetId(id);
    MusicManager* music = _context.GetMusicManager();
    if (!music) return;
    // The card is held by a QPointer because it may be destroyed before the answer comes. A null
    // playlist leaves the card as it is.
    StartRoutine(music->GetPlaylist(
        id,
        [card = QPointer<Playlist>(_playlist)](const QString&, MusicData::PlaylistPtr playlist) {
            if (Playlist* target = card.data(); target && playlist) target->Setup(playlist);
        },
        false));
}

}  // namespace menu

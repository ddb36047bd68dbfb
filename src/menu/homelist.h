#pragma once

#include "engagement/notificationmanager.h"
#include "engine/behaviour.h"
#include "engine/objectlistmodel.h"
#include "engine/routine.h"
#include "menu/playlistcard.h"
#include "music/musicmanager.h"

#include <QtQml/qqmlregistration.h>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace platform {
class WebTransport;
}

namespace menu {

// The remote curated list: {"PlaylistIds": [...]}; other keys are ignored, a missing key is an empty list.
struct RemotePlaylistData {
    QStringList PlaylistIds;
    // Nothing when the text is not a JSON object.
    static std::optional<RemotePlaylistData> Parse(const QByteArray& json);
};

// The home screen's curated cards and the leaving-soon group: the list comes from the remote document when it
// can be had (else the built-in one), a card per id, filled as the playlists arrive; the load screen shows
// the progress and ends once every card is filled, or once every request has answered.
class PlaylistLoader : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the menu screen's builder")
    Q_PROPERTY(engine::ObjectListModel* cards READ Cards CONSTANT)
    Q_PROPERTY(engine::ObjectListModel* leavingSoonCards READ LeavingSoonCards CONSTANT)
    Q_PROPERTY(engine::Element* leavingSoonPlaylistHolder MEMBER _leavingSoonPlaylistHolder CONSTANT)
    Q_PROPERTY(engine::ui::Button* leavingSoonInfoButton MEMBER _leavingSoonInfoButton CONSTANT)

public:
    struct Config {
        bool useServerPlaylists = false;
        QUrl remoteListUrl;
        QStringList playlistIds;
        QStringList leavingSoonPlaylistIds;
    };
    // Makes a card under `holder` (the template's copy).
    using CardFactory = std::function<Playlist*(engine::Element* holder)>;
    struct Layout {
        engine::Element* playlistHolder = nullptr;
        engine::Element* leavingSoonPlaylistHolder = nullptr;
        engine::ui::Button* leavingSoonInfoButton = nullptr;
        // Shown once the list has loaded the first time; the menu's load-screen marker sits on it.
        engine::Element* loadedMarker = nullptr;
        CardFactory makeCard;
    };

    PlaylistLoader(const Layout& layout, Config config, shell::ScreenContext& context,
                   platform::WebTransport* transport);

    void ShowLeavingSoonInfo();
    int ExpectedCards() const;
    int LoadedCount() const { return _loadedCount; }
    const QList<Playlist*>& Playlists() const { return _playlists; }
    engine::ObjectListModel* Cards() { return &_cards; }
    engine::ObjectListModel* LeavingSoonCards() { return &_leavingSoonCards; }
    const QStringList& PlaylistIds() const { return _playlistIds; }

protected:
    void Start() override;
    void OnEnable() override;

private:
    engine::Routine<> Build();
    void Receive(const MusicManager::PlaylistList& playlists);
    void Answered();
    void Complete();

    engine::Element* _playlistHolder;
    engine::Element* _leavingSoonPlaylistHolder;
    engine::ui::Button* _leavingSoonInfoButton;
    engine::Element* _loadedMarker;
    CardFactory _makeCard;
    bool _useServerPlaylists;
    QUrl _remoteListUrl;
    QStringList _playlistIds;
    QStringList _leavingSoonPlaylistIds;
    shell::ScreenContext& _context;
    platform::WebTransport* _transport;

    QList<Playlist*> _playlists;
    int _loadedCount = 0;
    int _pendingAnswers = 0;
    bool _built = false;
    bool _completed = false;
    engine::ObjectListModel _cards;
    engine::ObjectListModel _leavingSoonCards;
    engine::Subscription _info;
};

// The featured playlist: one card that walks the configured list, one step per local day.
class PlaylistFeatured : public engine::Behaviour, public engagement::FeaturedPlaylistSource {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the menu screen's builder")
    Q_PROPERTY(menu::Playlist* card MEMBER _playlist CONSTANT)

public:
    PlaylistFeatured(Playlist* playlist, QStringList playlistIds, shell::ScreenContext& context);

    // Tomorrow's featured id; empty without ids.
    QString GetNextPlaylistId() const override;
    QString TodaysPlaylistId() const;
    void Refresh();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    QString IdForDay(qint64 day) const;

    Playlist* _playlist;
    QStringList _playlistIds;
    shell::ScreenContext& _context;
    engine::Subscription _refresh;
};

}  // namespace menu

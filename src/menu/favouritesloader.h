#pragma once

#include "colour/toggles.h"
#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/event.h"
#include "engine/objectlistmodel.h"
#include "engine/routine.h"
#include "engine/ui/components.h"
#include "menu/playlistcard.h"
#include "music/musicmanager.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

namespace shell {
class ScreenContext;
}

namespace menu {

// The favourites screen: a card per favourite playlist, in the order they were made favourites. Cards are
// kept between showings; a showing only asks the service for favourites it has no card for, the refresh
// button for all of them. The switch hides the playlists whose game of today is finished.
class FavouritesLoader : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the menu screen's builder")
    Q_PROPERTY(engine::ObjectListModel* cards READ Cards CONSTANT)
    Q_PROPERTY(engine::Element* tipText MEMBER _tipText CONSTANT)
    Q_PROPERTY(colour::ToggleButton* toggleButton MEMBER _toggleButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* hideCompletedButton MEMBER _hideCompletedButton CONSTANT)
    Q_PROPERTY(engine::Element* refreshIcon MEMBER _refreshIcon CONSTANT)
    Q_PROPERTY(engine::ui::Button* refreshButton MEMBER _refreshButton CONSTANT)
    Q_PROPERTY(bool hideCompleted READ HideCompleted NOTIFY hideCompletedChanged)
    // Cards a player sees now (none while all are hidden as played, say).
    Q_PROPERTY(int shownCount READ ShownCount NOTIFY shownCountChanged)

public:
    // One clockwise turn of the refresh icon.
    static constexpr double REFRESH_SPIN_SECONDS = 0.15;
    static constexpr double REFRESH_SPIN_DEGREES = -360.0;

    using CardFactory = std::function<Playlist*(engine::Element* holder)>;
    struct Layout {
        engine::Element* playlistHolder = nullptr;
        engine::Element* tipText = nullptr;
        colour::ToggleButton* toggleButton = nullptr;
        engine::ui::Button* hideCompletedButton = nullptr;
        // The icon that spins, and the button under it.
        engine::Element* refreshIcon = nullptr;
        engine::ui::Button* refreshButton = nullptr;
        CardFactory makeCard;
        // Runs the service's requests: a behaviour that stays shown while this screen is hidden (the menu's
        // root), so that an answer still comes after the player moved to another screen. Null: this one.
        engine::Behaviour* requestHost = nullptr;
    };

    FavouritesLoader(const Layout& layout, shell::ScreenContext& context);

    void ToggleHideCompleted();
    void ForceRefresh();

    bool HideCompleted() const { return _hideCompleted; }
    int ShownCount() const { return _shownCount; }
    const QStringList& PlaylistIds() const { return _playlistIds; }
    // In on-screen order.
    const QList<Playlist*>& Playlists() const { return _playlists; }
    engine::ObjectListModel* Cards() { return &_cards; }

signals:
    void hideCompletedChanged();
    void shownCountChanged();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Request {
        engine::RoutineHandle handle;
        QStringList ids;
    };

    // Reads the favourites and brings the cards in line with them; asks for all of them, or only for those
    // without a playlist to show.
    void Rebuild(bool requestAll);
    void RemoveStaleCards();
    void RequestPlaylists(const QStringList& ids);
    void Fill(const QStringList& asked, const MusicManager::PlaylistList& playlists);
    Playlist* FindCard(const QString& id) const;
    bool ShowsCard(const Playlist* card) const;
    void ApplyVisibility(Playlist* card);
    void ApplyVisibilityToAll();
    void CountShown();

    engine::Element* _playlistHolder;
    engine::Element* _tipText;
    colour::ToggleButton* _toggleButton;
    engine::ui::Button* _hideCompletedButton;
    engine::Element* _refreshIcon;
    engine::ui::Button* _refreshButton;
    CardFactory _makeCard;
    engine::Behaviour* _requestHost;
    shell::ScreenContext& _context;

    QStringList _playlistIds;
    QList<Playlist*> _playlists;
    bool _hideCompleted = false;
    int _shownCount = 0;
    engine::ObjectListModel _cards;
    std::vector<Request> _requests;
    // Asked for and not answered yet: a request that was stopped (its host hidden during a game) leaves its
    // ids here, and they are asked for again at the next showing.
    QSet<QString> _unanswered;
    engine::Subscription _refresh;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace menu

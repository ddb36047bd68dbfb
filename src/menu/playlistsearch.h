#pragma once

#include "common/musicdata.h"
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
#include <QString>

#include <functional>
#include <optional>

namespace shell {
class ScreenContext;
}

namespace menu {

// The search screen: the player types a playlist's name, or pastes its id or a link holding one, and after a
// pause the active service is asked for that playlist or for playlists matching the text. The answers are
// listed as cards in a grid or a vertical list. Every change of the text drops what was listed and cancels
// the search in flight, with every request it started.
class PlaylistSearch : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the menu screen's builder")
    Q_PROPERTY(engine::ui::InputField* inputField MEMBER _inputField CONSTANT)
    Q_PROPERTY(engine::ui::Button* gridButton MEMBER _gridButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* verticalButton MEMBER _verticalButton CONSTANT)
    Q_PROPERTY(engine::Element* gridHolder MEMBER _gridHolder CONSTANT)
    Q_PROPERTY(engine::Element* verticalHolder MEMBER _verticalHolder CONSTANT)
    Q_PROPERTY(engine::Element* tipText MEMBER _tipText CONSTANT)
    Q_PROPERTY(engine::ObjectListModel* gridCards READ GridCards CONSTANT)
    Q_PROPERTY(engine::ObjectListModel* verticalCards READ VerticalCards CONSTANT)
    Q_PROPERTY(bool useGrid READ UseGrid NOTIFY useGridChanged)
    // Waiting out the pause or asking the service.
    Q_PROPERTY(bool searching READ IsSearching NOTIFY searchingChanged)

public:
    static constexpr double DEFAULT_SEARCH_DELAY = 1.0;
    static constexpr int TEXT_LIMIT = 20;
    static constexpr int TEXT_LIMIT_OFFICIAL_ONLY = 25;
    static constexpr int ID_FALLBACK_LIMIT_OFFICIAL_ONLY = 50;

    using CardFactory = std::function<Playlist*(engine::Element* holder)>;
    struct Layout {
        engine::ui::InputField* inputField = nullptr;
        // Shown while the vertical layout is in use: switches to the grid. And the other way round.
        engine::ui::Button* gridButton = nullptr;
        engine::ui::Button* verticalButton = nullptr;
        engine::Element* gridHolder = nullptr;
        engine::Element* verticalHolder = nullptr;
        engine::Element* tipText = nullptr;
        CardFactory makeGridCard;
        CardFactory makeVerticalCard;
        double searchDelay = DEFAULT_SEARCH_DELAY;
        bool useGrid = false;
    };

    PlaylistSearch(const Layout& layout, shell::ScreenContext& context);

    // The whole text is a catalogue playlist id: "pl." then letters, digits, "_" and "-".
    static bool IsValidAppleMusicPlaylistId(const QString& text);
    // The first catalogue playlist id anywhere in the text (a pasted link), up to the first character that
    // cannot be part of one.
    static std::optional<QString> ExtractPlaylistId(const QString& text);
    // The whole text is 22 letters and digits.
    static bool IsValidSpotifyPlaylistId(const QString& text);

    // The search box's text changed.
    void UpdateResults(const QString& input);
    // The search key: the current text is searched now, without the pause.
    void SearchNow();
    void SwapLayout();
    // Cancels the search in flight and drops every card; the tip and the layout stay as they are.
    void Reset();

    bool UseGrid() const { return _useGrid; }
    bool IsSearching() const { return _searching; }
    engine::ObjectListModel* GridCards() { return &_gridCards; }
    engine::ObjectListModel* VerticalCards() { return &_verticalCards; }
    const QList<Playlist*>& CurrentResultsGrid() const { return _currentResultsGrid; }
    const QList<Playlist*>& CurrentResultsVertical() const { return _currentResultsVertical; }
    // None before the first search.
    const std::optional<QList<MusicData::PlaylistPtr>>& CurrentResponses() const { return _currentResponses; }

signals:
    void useGridChanged();
    void searchingChanged();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine<> Search(QString input, double delay);
    void StartSearch(const QString& input, double delay);
    void InstantiateValid(const QString& id, const MusicData::PlaylistPtr& playlist);
    void HandleSearchResults(const MusicManager::PlaylistList& results);
    void InstantiatePlaylist(const QString& id, const MusicData::PlaylistPtr& playlist);
    Playlist* MakeCard(bool grid, const QString& id, const MusicData::PlaylistPtr& playlist);
    void ApplyLayout();
    bool SpotifySearchOnly() const;
    void SetSearching(bool searching);

    engine::ui::InputField* _inputField;
    engine::ui::Button* _gridButton;
    engine::ui::Button* _verticalButton;
    engine::Element* _gridHolder;
    engine::Element* _verticalHolder;
    engine::Element* _tipText;
    CardFactory _makeGridCard;
    CardFactory _makeVerticalCard;
    double _searchDelay;
    bool _useGrid;
    shell::ScreenContext& _context;

    QList<Playlist*> _currentResultsGrid;
    QList<Playlist*> _currentResultsVertical;
    std::optional<QList<MusicData::PlaylistPtr>> _currentResponses;
    engine::RoutineHandle _currentSearch;
    // Still in the pause: the search key skips it.
    bool _waiting = false;
    // The screen was left while a search ran (which stopped it): it runs again when the screen comes back.
    bool _interrupted = false;
    bool _searching = false;
    engine::ObjectListModel _gridCards;
    engine::ObjectListModel _verticalCards;
    std::vector<engine::Subscription> _subscriptions;
};

}  // namespace menu

#pragma once

#include "common/musicdata.h"
#include "engine/behaviour.h"
#include "engine/objectlistmodel.h"
#include "engine/routine.h"
#include "engine/ui/components.h"

#include <QtQml/qqmlregistration.h>
#include <QStringList>

namespace app {

// One playlist the menu offers: its name, and a button that opens its game.
class QuickPlayEntry : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the menu")
    Q_PROPERTY(engine::ui::Label* name MEMBER _name CONSTANT)
    Q_PROPERTY(engine::ui::Button* button MEMBER _button CONSTANT)

public:
    QuickPlayEntry(engine::ui::Label* name, engine::ui::Button* button, MusicData::PlaylistPtr playlist);

private:
    engine::ui::Label* _name;
    engine::ui::Button* _button;
    MusicData::PlaylistPtr _playlist;
    engine::Subscription _clicked;
};

// The menu's way into a game until the home list comes: the configured playlists, fetched once, by name.
class QuickPlay : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the menu screen's builder")
    Q_PROPERTY(engine::ObjectListModel* entries READ Entries CONSTANT)

public:
    explicit QuickPlay(QStringList playlistIds) : _playlistIds(std::move(playlistIds)) {}
    engine::ObjectListModel* Entries() { return &_entries; }

protected:
    void Start() override;

private:
    engine::Routine<> Fetch();

    QStringList _playlistIds;
    engine::ObjectListModel _entries;
};

}  // namespace app

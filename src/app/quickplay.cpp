/*
 * Offers a short list of playlists that open a game directly. Start() launches a routine that asks
 * the music manager for the configured ids and makes one element per usable playlist. Each entry
 * shows its playlist's name and loads its game when clicked.
 */
#include "app/quickplay.h"

#include "engine/element.h"
#include "music/musicmanager.h"
#include "saves/playlistssave.h"
#include "shell/gamemanager.h"

namespace app {

QuickPlayEntry::QuickPlayEntry(engine::ui::Label* name, engine::ui::Button* button,
                               MusicData::PlaylistPtr playlist)
    : _name(name), _button(button), _playlist(std::move(playlist)) {
    _name->SetText(_playlist->name);
    _clicked = _button->OnClicked.Subscribe([this] {
        if (auto* manager = shell::GameManager::Instance()) manager->LoadGame(_playlist);
    });
}

void QuickPlay::Start() {
    StartRoutine(Fetch());
}

engine::Routine<> QuickPlay::Fetch() {
    shell::GameManager* manager = shell::GameManager::Instance();
    MusicManager* music = manager ? manager->GetMusicManager() : nullptr;
    if (!music) co_return;
    QStringList ids = _playlistIds;
    MusicManager::PlaylistList found;
    auto fetch = music->GetPlaylists(
        ids, [&found](MusicManager::PlaylistList list) { found = list; }, false);
    co_await std::move(fetch);
    if (!found) co_return;
    QList<QObject*> entries;
    // Going through the configured ids keeps their order, whatever order the answer has. The break
    // takes the first usable match, so a playlist the answer holds twice still gives one entry; an
    // id without a match gives none.
    for (const QString& id : _playlistIds) {
        for (const MusicData::PlaylistPtr& playlist : *found) {
            if (!playlist || playlist->id != id || playlist->name.isEmpty()) continue;
            shell::GameManager::Playlists().Update(playlist->id, playlist);
            engine::Element* element = engine::Element::Create(QStringLiteral("Entry"), GetElement());
            auto* name = element->AddComponent<engine::ui::Label>();
            auto* button = element->AddComponent<engine::ui::Button>();
            entries.append(element->AddComponent<QuickPlayEntry>(name, button, playlist));
            break;
        }
    }
    _entries.Reset(entries);
}

}  // namespace app

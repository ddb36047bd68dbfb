/*
 * Holds one day's games and histogram, and swaps in a fresh record once the engine's clock shows
 * another day. Get(), GetGame() and CheckStarted() check the day before they read, while both
 * updates store what they are given and write. PlayAgain() checks through GetGame() and writes
 * through Update().
 */
#include "saves/dailyprogresssave.h"

#include "saves/counting.h"

#include <stdexcept>

namespace Saves {

DailyProgressSave::DailyProgressSave(SaveHelper helper) : BaseSave(std::move(helper), FILENAME) {}

DailyProgressData& DailyProgressSave::Get() {
    CheckToday();
    return _record;
}

bool DailyProgressSave::CheckToday() {
    const LocalDateTime today = LocalDateTime::Today();
    if (_record.Today == today) return false;
    _record = DailyProgressData{};
    return true;
}

GameDataPtr DailyProgressSave::GetGame(const QString& playlistId) {
    CheckToday();
    if (const GameDataPtr* game = _record.Games.Find(playlistId)) return *game;
    // Not entered in the record, so what a caller changes here is kept only after Update().
    return std::make_shared<GameData>();
}

bool DailyProgressSave::CheckStarted(const QString& playlistId) {
    CheckToday();
    return _record.Games.Contains(playlistId);
}

void DailyProgressSave::Update(const QString& playlistId, GameDataPtr gameData) {
    if (!gameData) throw std::invalid_argument("DailyProgressSave::Update needs a game");
    _record.Games.Insert(playlistId, std::move(gameData));
    Save();
}

void DailyProgressSave::Update(const RecordData& recordData) {
    _record.RecordData.Update(recordData);
    Save();
}

void DailyProgressSave::PlayAgain(const QString& playlistId) {
    GameDataPtr game = GetGame(playlistId);
    game->SongId = QStringLiteral("");
    game->Complete = false;
    // The stored game is changed in place, so earlier holders see the restart; a playlist without
    // a game goes from 0 to 1.
    game->Plays = SaturatingAdd(game->Plays, 1);
    game->GuessDatas = {};
    Update(playlistId, std::move(game));
}

}  // namespace Saves

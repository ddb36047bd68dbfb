#pragma once

#include "saves/basesave.h"
#include "saves/dailyprogressdata.h"

namespace Saves {

// Today's progress in "/DailyProgress.json": every playlist's game of the day and the day's histogram.
class DailyProgressSave : public BaseSave<DailyProgressData> {
public:
    inline static const QString FILENAME = QStringLiteral("/DailyProgress.json");

    explicit DailyProgressSave(SaveHelper helper);

    using BaseSave::Update;

    // Runs the day check, then returns the record.
    DailyProgressData& Get() override;
    // When the record is not today's (earlier or later), replaces it by a fresh one and returns true. The
    // file is not written: it keeps the old day until the next change.
    bool CheckToday();
    // The stored game itself, or a fresh one that is not added.
    GameDataPtr GetGame(const QString& playlistId);
    bool CheckStarted(const QString& playlistId);
    // Stores the game as the playlist's entry and writes; no day check.
    void Update(const QString& playlistId, GameDataPtr gameData);
    // Adds to the day's histogram and writes; no day check.
    void Update(const RecordData& recordData);
    // Restarts today's game of the playlist with a new track to draw, and writes.
    void PlayAgain(const QString& playlistId);
};

}  // namespace Saves

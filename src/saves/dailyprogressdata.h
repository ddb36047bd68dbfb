#pragma once

#include "common/guessstatus.h"
#include "saves/localdatetime.h"
#include "saves/orderedmap.h"
#include "saves/recorddata.h"

#include <QList>
#include <QString>

#include <memory>

namespace Saves {

struct GuessData {
    // The picked track's id; "-" for a skip.
    QString Id;
    GuessStatus Status = GuessStatus::Skip;

    GuessData() = default;
    GuessData(QString id, GuessStatus status) : Id(std::move(id)), Status(status) {}

    friend bool operator==(const GuessData&, const GuessData&) = default;
};

// One playlist's game of the day.
struct GameData {
    // Null or empty while no track has been chosen.
    QString SongId;
    bool Complete = false;
    // Restarts today; 0 for the first game.
    int Plays = 0;
    QList<GuessData> GuessDatas;

    friend bool operator==(const GameData&, const GameData&) = default;
};

// The store hands out its games themselves: a caller that changes one changes the store's record.
using GameDataPtr = std::shared_ptr<GameData>;

// The day's progress. A default-made record is the fresh record of today (from the engine's clock).
struct DailyProgressData {
    LocalDateTime Today = LocalDateTime::Today();
    // The day's combined histogram.
    Saves::RecordData RecordData;
    OrderedMap<GameDataPtr> Games;
};

}  // namespace Saves

#pragma once

#include "saves/basesave.h"
#include "saves/recorddata.h"

namespace Saves {

// Every playlist's histogram of finished games in "/Records.json"; never reset by the change of day.
class RecordsSave : public BaseSave<RecordMap> {
public:
    inline static const QString FILENAME = QStringLiteral("/Records.json");

    explicit RecordsSave(SaveHelper helper);

    using BaseSave::Update;

    // The playlist's record, or seven zeros (not added) when there is none.
    RecordData GetRecord(const QString& playlistId) const;
    // Merges `recordData` into the playlist's record, adding it when new, and writes.
    void Update(const QString& playlistId, const RecordData& recordData);
};

}  // namespace Saves

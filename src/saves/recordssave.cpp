/*
 * Looks up histograms by playlist id and merges new results into a copy that is then stored.
 */
#include "saves/recordssave.h"

namespace Saves {

RecordsSave::RecordsSave(SaveHelper helper) : BaseSave(std::move(helper), FILENAME) {}

RecordData RecordsSave::GetRecord(const QString& playlistId) const {
    const RecordData* record = _record.Find(playlistId);
    return record ? *record : RecordData{};
}

void RecordsSave::Update(const QString& playlistId, const RecordData& recordData) {
    RecordData record = GetRecord(playlistId);
    record.Update(recordData);
    _record.Insert(playlistId, record);
    // Must follow the insert, or the merged counts would miss this write.
    Save();
}

}  // namespace Saves

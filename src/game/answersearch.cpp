#include "game/answersearch.h"

namespace game {

TrackSearchIndex::TrackSearchIndex(const QList<MusicData::Track>&) {}

std::vector<qsizetype> TrackSearchIndex::Search(const QString&, int) const {
    return {};
}

QString NormaliseQuery(const QString& input) {
    return input;
}

QString NormaliseTrackText(const QString& text) {
    return text;
}

std::vector<qsizetype> SearchTracksDirect(const QList<MusicData::Track>&, const QString&, int) {
    return {};
}

}  // namespace game

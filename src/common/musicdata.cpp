#include "common/musicdata.h"

namespace MusicData {

QString Track::Artists() const {
    return artists ? artists->join(QStringLiteral(", ")) : QString();
}

QString Track::ToString() const {
    return name + QStringLiteral(" - ") + Artists();
}

std::optional<qsizetype> Playlist::length() const {
    if (!tracks) return std::nullopt;
    return tracks->size();
}

}  // namespace MusicData

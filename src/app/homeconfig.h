#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace app {

// The home screen's playlists: the built-in curated list (the remote document may replace it), the
// leaving-soon group and the featured rotation. Bundled with the app (":/config/home.json").
struct HomeConfig {
    bool useServerPlaylists = false;
    QStringList playlistIds;
    bool showLeavingSoon = false;
    QStringList leavingSoonPlaylistIds;
    QStringList featuredPlaylistIds;

    static inline const QString RESOURCE = QStringLiteral(":/config/home.json");

    // Throws std::runtime_error naming what is missing or malformed.
    static HomeConfig FromJson(const QByteArray& json);
    static HomeConfig Bundled();
};

}  // namespace app

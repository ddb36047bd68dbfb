#pragma once

#include "engine/routine.h"
#include "engine/ui/sprite.h"
#include "platform/webrequest.h"

#include <QString>
#include <QUrl>

#include <functional>

// The media downloads both catalogue clients make the same way: no credential, a failure named in an info
// line (the address as host and path only), the finished request reported through the client's own LogResult,
// then one call back.
namespace music {

using ReportResult = std::function<void(const platform::WebResponse& response)>;

// Calls back with the picture, or a null sprite when the download or decoding failed.
engine::Routine<> DownloadImage(platform::WebTransport& transport, QUrl url, ReportResult report,
                                std::function<void(engine::ui::Sprite image)> callback);
// Calls back with the playable local file, or a null text on failure.
engine::Routine<> DownloadTrack(platform::WebTransport& transport, QUrl url, ReportResult report,
                                std::function<void(QString clip)> callback);
// The same into the file `filePath`, written whole or not at all.
engine::Routine<> DownloadTrack(platform::WebTransport& transport, QUrl url, QString filePath,
                                ReportResult report, std::function<void(QString clip)> callback);

}  // namespace music

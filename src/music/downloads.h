#pragma once

#include "engine/routine.h"
#include "engine/ui/sprite.h"
#include "platform/webrequest.h"

#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

// The media downloads both catalogue clients make the same way: no credential, a failure named in an info
// line (the address as host and path only), the finished request reported through the client's own LogResult,
// then one call back.
namespace music {

using ReportResult = std::function<void(const platform::WebResponse& response)>;

// The largest artwork kept; a bigger picture is decoded to fit within it. Cards show artwork at up to
// about 350 points (a wide grid's tiles) and the results panel at up to 220; the catalogue is asked for
// 300 x 300; the palette shrinks its input to 100 pixels. A picture at or under this size is decoded as it
// is, so its palette stays the same.
inline constexpr QSize ARTWORK_SIZE{512, 512};

// Calls back with the picture (within ARTWORK_SIZE), or a null sprite when the download or decoding failed.
engine::Routine<> DownloadImage(platform::WebTransport& transport, QUrl url, ReportResult report,
                                std::function<void(engine::ui::Sprite image)> callback);
// Calls back with the playable local file, or a null text on failure.
engine::Routine<> DownloadTrack(platform::WebTransport& transport, QUrl url, ReportResult report,
                                std::function<void(QString clip)> callback);
// The same into the file `filePath`, written whole or not at all.
engine::Routine<> DownloadTrack(platform::WebTransport& transport, QUrl url, QString filePath,
                                ReportResult report, std::function<void(QString clip)> callback);

}  // namespace music

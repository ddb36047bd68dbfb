#include "music/downloads.h"

namespace music {

engine::Routine<> DownloadImage(platform::WebTransport& transport, QUrl url, ReportResult report,
                                std::function<void(engine::ui::Sprite image)> callback) {
    platform::WebRequest request;
    request.url = std::move(url);
    request.download = platform::WebRequest::Download::Image;
    request.imageSize = ARTWORK_SIZE;
    auto fetch = platform::Fetch(transport, request);
    const platform::WebResponse response = co_await std::move(fetch);
    if (report) report(response);
    if (callback)
        callback(response.Succeeded() ? engine::ui::Sprite::FromImage(response.image) : engine::ui::Sprite());
}

engine::Routine<> DownloadTrack(platform::WebTransport& transport, QUrl url, ReportResult report,
                                std::function<void(QString clip)> callback) {
    platform::WebRequest request;
    request.url = std::move(url);
    request.download = platform::WebRequest::Download::Audio;
    auto fetch = platform::Fetch(transport, request);
    const platform::WebResponse response = co_await std::move(fetch);
    if (report) report(response);
    if (callback) callback(response.Succeeded() ? response.filePath : QString());
}

}  // namespace music

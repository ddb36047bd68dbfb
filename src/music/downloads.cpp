#include "music/downloads.h"

namespace music {

engine::Routine<> DownloadImage(platform::WebTransport& transport, QUrl url, ReportResult report,
                                std::function<void(engine::ui::Sprite image)> callback) {
    platform::WebRequest request;
    request.url = std::move(url);
    request.download = platform::WebRequest::Download::Image;
    auto fetch = platform::Fetch(transport, request);
    const platform::WebResponse response = co_await std::move(fetch);
    if (report) report(response);
    if (callback)
        callback(response.Succeeded() ? engine::ui::Sprite::FromImage(response.image) : engine::ui::Sprite());
}

namespace {

engine::Routine<> FetchTrack(platform::WebTransport& transport, platform::WebRequest request,
                             ReportResult report, std::function<void(QString clip)> callback) {
    auto fetch = platform::Fetch(transport, std::move(request));
    const platform::WebResponse response = co_await std::move(fetch);
    if (report) report(response);
    if (callback) callback(response.Succeeded() ? response.filePath : QString());
}

}  // namespace

engine::Routine<> DownloadTrack(platform::WebTransport& transport, QUrl url, ReportResult report,
                                std::function<void(QString clip)> callback) {
    platform::WebRequest request;
    request.url = std::move(url);
    request.download = platform::WebRequest::Download::Audio;
    return FetchTrack(transport, std::move(request), std::move(report), std::move(callback));
}

engine::Routine<> DownloadTrack(platform::WebTransport& transport, QUrl url, QString filePath,
                                ReportResult report, std::function<void(QString clip)> callback) {
    platform::WebRequest request;
    request.url = std::move(url);
    request.download = platform::WebRequest::Download::File;
    request.filePath = std::move(filePath);
    return FetchTrack(transport, std::move(request), std::move(report), std::move(callback));
}

}  // namespace music

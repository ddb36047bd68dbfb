/*
 * Downloads artwork and track previews as routines on a web transport. Each one fills in a
 * request, awaits the response, logs a failure, passes the response to the report and only then
 * calls the callback. The callback hears of a failure too, as an empty result, so a caller waiting
 * for an answer still gets one.
 */
#include "music/downloads.h"

#include "engine/log.h"

namespace music {

namespace {

// Names what failed to come, as host and path: a media address may be signed in its query.
void LogFailure(const char* what, const platform::WebResponse& response, const QUrl& url) {
    if (response.Succeeded()) return;
    engine::Log::Info(QStringLiteral("The %1 %2 could not be loaded")
                          .arg(QLatin1String(what), platform::LoggableAddress(url)),
                      lcMusic());
}

}  // namespace

engine::Routine<> DownloadImage(platform::WebTransport& transport, QUrl url, ReportResult report,
                                std::function<void(engine::ui::Sprite image)> callback) {
    platform::WebRequest request;
    request.url = std::move(url);
    request.download = platform::WebRequest::Download::Image;
    request.imageSize = ARTWORK_SIZE;
    auto fetch = platform::Fetch(transport, request);
    const platform::WebResponse response = co_await std::move(fetch);
    LogFailure("picture", response, request.url);
    if (report) report(response);
    // A failed download gives an empty sprite, so the callback must check what it gets.
    if (callback)
        callback(response.Succeeded() ? engine::ui::Sprite::FromImage(response.image) : engine::ui::Sprite());
}

namespace {

// The request and both functions are taken by value, so they live in the routine after
// DownloadTrack has returned; the transport is only referenced and must outlive it.
engine::Routine<> FetchTrack(platform::WebTransport& transport, platform::WebRequest request,
                             ReportResult report, std::function<void(QString clip)> callback) {
    // Copied first, because the request is moved into the fetch and the failure log still needs
    // the address.
    const QUrl url = request.url;
    auto fetch = platform::Fetch(transport, std::move(request));
    const platform::WebResponse response = co_await std::move(fetch);
    LogFailure("preview", response, url);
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

// The caller chooses the file here, yet the callback still gets the path from the response, or a
// null string on failure.
engine::Routine<> DownloadTrack(platform::WebTransport& transport, QUrl url, QString filePath,
                                ReportResult report, std::function<void(QString clip)> callback) {
    platform::WebRequest request;
    request.url = std::move(url);
    request.download = platform::WebRequest::Download::AudioFile;
    request.filePath = std::move(filePath);
    return FetchTrack(transport, std::move(request), std::move(report), std::move(callback));
}

}  // namespace music

#pragma once

#include "engine/routine.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform {

// The outcome of one web request. The names appear in log lines and in the error dialog.
enum class RequestResult {
    InProgress = 0,
    Success = 1,
    ConnectionError = 2,
    ProtocolError = 3,
    DataProcessingError = 4,
};

// "InProgress", "Success", "ConnectionError", "ProtocolError", "DataProcessingError".
QString RequestResultName(RequestResult result);

// An address as log lines and error texts show it: host and path only. Queries, fragments and user info
// may carry tokens and signatures.
QString LoggableAddress(const QUrl& url);
// `text` with `url` in it, however spelled, cut down to LoggableAddress(url).
QString WithoutAddressSecrets(QString text, const QUrl& url);

// What to send.
struct WebRequest {
    enum class Method { Get, Post };
    // What the answer's body is turned into on success; a body that cannot be is a DataProcessingError.
    enum class Download {
        Text,       // kept as bytes (read with WebResponse::Text)
        Image,      // decoded into WebResponse::image
        Audio,      // written into the cache folder and checked to be playable audio: WebResponse::filePath
        File,       // written to `filePath`
        AudioFile,  // checked to be playable audio, then written to `filePath`
    };

    QUrl url;
    Method method = Method::Get;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Download download = Download::Text;
    QString filePath;
    // Image: decoded to fit within this size (aspect kept, never enlarged); empty: at its own size.
    QSize imageSize;

    // An Authorization, Proxy-Authorization or Cookie header, or user info in the address. Such a request
    // follows redirects only within its own origin (scheme, host and port).
    bool CarriesCredentials() const;
};

// A finished request.
struct WebResponse {
    RequestResult result = RequestResult::InProgress;
    // 0 when no answer arrived.
    int statusCode = 0;
    // The failure's description (for an HTTP error status one that names the status); null on success.
    QString error;
    // Response headers as received; names compare case-insensitively through Header().
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QImage image;
    QString filePath;

    bool Succeeded() const { return result == RequestResult::Success; }
    // The header's value, or the empty text when absent.
    QString Header(const QString& name) const;
    // The body as UTF-8 text.
    QString Text() const { return QString::fromUtf8(body); }
};

// Sends requests. The app's transport is the network (one QNetworkAccessManager); tests use one that
// answers at once from data.
class WebTransport {
public:
    virtual ~WebTransport() = default;

    // Starts `request`; `done` is called exactly once with the response, possibly before Send returns,
    // unless the returned abort function is called first: it cancels the request, and `done` is never
    // called after it.
    virtual std::function<void()> Send(const WebRequest& request, std::function<void(WebResponse)> done) = 0;
};

// Awaits a request from a routine: `auto fetch = Fetch(transport, request); auto response = co_await
// std::move(fetch);` (named first: see the note on co_await operands in routine.h).
// Abandoning the routine aborts the request.
inline auto Fetch(WebTransport& transport, WebRequest request) {
    return engine::WaitFor<WebResponse>([&transport,
                                         request = std::move(request)](engine::Completer<WebResponse> done) {
        done.OnAbandon(transport.Send(request, [done](WebResponse response) { done(std::move(response)); }));
    });
}

}  // namespace platform

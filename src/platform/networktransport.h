#pragma once

#include "platform/webrequest.h"

#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>

class QNetworkAccessManager;

namespace platform {

struct NetworkTransportOptions {
    // The whole request, from sending to the last byte; a request still open then ends as a
    // ConnectionError ("timed out"). 0 or less: no limit.
    int timeoutMs = 15000;
    // A body past this size (announced or received) is not read further: the request is aborted and ends
    // as a DataProcessingError. 0 or less: no limit.
    qint64 maxBodyBytes = 32 * 1024 * 1024;
    // Where Audio downloads go; empty means the platform's cache folder + "/previews/".
    QString audioFolder;
    // Redirects followed before a request ends as a ProtocolError ("more than 10 redirects").
    int maxRedirects = 10;
};

// The app's transport: HTTP(S) on one QNetworkAccessManager, owned or given (a given one must outlive
// the transport). Send and the callbacks run on the manager's thread, the main thread.
//
// Outcomes: no answer (refused, unknown host, timed out) is a ConnectionError with status 0, an answer
// that breaks off is one with its status; an HTTP status of 400 or more is a ProtocolError ("HTTP 404
// Not Found"); a body that is too large or cannot be turned into the download kind is a
// DataProcessingError.
//
// Redirects (301, 302, 303, 307, 308) are followed up to `maxRedirects` hops, never from HTTPS to HTTP. A
// request that carries credentials (WebRequest::CarriesCredentials: the catalogue's developer token, a
// token request's client credentials, an access token) follows them only within its own origin (scheme,
// host, port): a redirect to another origin is not followed, and the request ends as a ProtocolError with
// the redirect's status and an error text naming the redirect's host and path, so that neither its
// headers nor its body reach the other origin. Requests without credentials (artwork, previews, the
// curated list) follow redirects to any origin.
//
// Destroying the transport aborts the requests still open; their callbacks are not called.
class NetworkTransport final : public WebTransport {
public:
    explicit NetworkTransport(NetworkTransportOptions options = {}, QNetworkAccessManager* network = nullptr);
    ~NetworkTransport() override;
    NetworkTransport(const NetworkTransport&) = delete;
    NetworkTransport& operator=(const NetworkTransport&) = delete;

    std::function<void()> Send(const WebRequest& request, std::function<void(WebResponse)> done) override;

    QNetworkAccessManager& Network() const { return *_network; }
    const NetworkTransportOptions& Options() const { return _options; }
    // With a trailing slash.
    const QString& AudioFolder() const { return _audioFolder; }

private:
    // One request in flight.
    class Exchange;
    void Release(const Exchange* exchange);

    NetworkTransportOptions _options;
    QString _audioFolder;
    std::unique_ptr<QNetworkAccessManager> _ownNetwork;
    QNetworkAccessManager* _network;
    std::unordered_map<const Exchange*, std::shared_ptr<Exchange>> _open;
};

}  // namespace platform

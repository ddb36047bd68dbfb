/*
 * Carries out web requests over one QNetworkAccessManager and turns each answer into text, a
 * picture or a file on disk. Send makes an Exchange per request and keeps it in a map. The
 * Exchange opens a reply, gathers the body as it arrives, follows redirects by opening further
 * replies, and decodes the final answer. A request ends through Deliver, which calls the callback,
 * or through Cancel, which does not; both mark the exchange over, drop the reply and then release
 * the map's reference. Signal handlers hold weak references, so a late signal finds nothing to act
 * on.
 */
#include "platform/networktransport.h"

#include "engine/errorboundary.h"
#include "engine/log.h"
#include "engine/ui/sprite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace platform {

namespace {

constexpr char PLACE[] = "web request";

bool IsWeb(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

int PortOf(const QUrl& url) {
    // An address without a port gets its scheme's default, so an https address with no port and
    // the same one with :443 count as one origin in SameOrigin.
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && PortOf(a) == PortOf(b);
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The file extension of the audio container the bytes start with; empty when they are not audio.
QString AudioExtension(const QByteArray& data) {
    // Compares the bytes at an offset with a signature. Data that is too short yields a shorter
    // slice and so simply does not match; no length check is needed first.
    auto at = [&](qsizetype offset, const char* magic) {
        return data.mid(offset, qstrlen(magic)) == QByteArray(magic);
    };
    // RIFF is a general container, so the form type at byte 8 has to say WAVE as well.
    if (at(0, "RIFF") && at(8, "WAVE")) return QStringLiteral(".wav");
    if (at(0, "ID3")) return QStringLiteral(".mp3");
    if (at(0, "OggS")) return QStringLiteral(".ogg");
    if (at(0, "fLaC")) return QStringLiteral(".flac");
    // In the MP4 family the first four bytes are the box's size, so the signature starts at byte
    // 4.
    if (at(4, "ftyp")) return QStringLiteral(".m4a");
    // Formats without a text signature are told by their frame header, of which three bytes are
    // read below. FF F1 masks to F0 and is AAC; FF FB 90 masks to F2 there, then passes the MPEG
    // test with version and layer bits set and a bitrate nibble of 9.
    if (data.size() >= 3 && static_cast<uchar>(data[0]) == 0xFF) {
        const auto second = static_cast<uchar>(data[1]);
        const auto third = static_cast<uchar>(data[2]);
        // ADTS AAC: sync, layer 0.
        if ((second & 0xF6) == 0xF0) return QStringLiteral(".aac");
        // An MPEG audio frame: sync, a known version and layer, a usable bitrate.
        if ((second & 0xE0) == 0xE0 && (second & 0x18) != 0x08 && (second & 0x06) != 0 &&
            (third & 0xF0) != 0xF0) {
            return QStringLiteral(".mp3");
        }
    }
    return QString();
}

// Null on success.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return QStringLiteral("no file path was given for the download");
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return QStringLiteral("could not write %1: its folder cannot be made").arg(path);
    }
    // Written in full or not at all: a half-written preview must not look playable later.
    QSaveFile file(path);
    // commit moves the finished temporary file into place. When an earlier step fails, commit is
    // not reached and a file already at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("could not write %1: %2").arg(path, file.errorString());
    }
    return QString();
}

// The reply broke off below HTTP: the connection, the proxy or the socket.
bool IsConnectionFailure(QNetworkReply::NetworkError error) {
    // Relies on the numeric grouping of Qt's error codes: connection errors come before
    // TooManyRedirectsError, proxy errors form their own range, and UnknownNetworkError stands
    // apart from both.
    return (error > QNetworkReply::NoError && error < QNetworkReply::TooManyRedirectsError) ||
           error == QNetworkReply::UnknownNetworkError ||
           (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError);
}

}  // namespace

// One request from sending to its end, over as many hops as it takes. The transport's map holds
// the lasting reference; handlers take a strong one only while they run.
class NetworkTransport::Exchange {
public:
    Exchange(NetworkTransport* owner, WebRequest request, std::function<void(WebResponse)> done)
        : _owner(owner), _request(std::move(request)), _done(std::move(done)) {}
    ~Exchange() {
        if (_reply) Drop();
        // Later: the exchange may end inside the timer's own signal.
        if (_timer) _timer->deleteLater();
    }

    void Start(const std::shared_ptr<Exchange>& self) {
        // Must come before the first call of On, which copies this reference into the handler; a
        // handler made earlier would never find the exchange.
        _self = self;
        // One limit for the whole request, however many hops it takes.
        if (_owner->Options().timeoutMs > 0) {
            _timer = new QTimer(&_owner->Network());
            _timer->setSingleShot(true);
            QObject::connect(_timer, &QTimer::timeout, _timer, On(&Exchange::TimeOut));
            _timer->start(_owner->Options().timeoutMs);
        }
        Open(_request.url, _request.method, _request.headers, _request.body);
    }

    // Ends the request without an answer.
    void Cancel() {
        if (_over) return;
        _over = true;
        // Frees whatever the callback captured, and makes sure it cannot be called any more.
        _done = nullptr;
        Drop();
        _owner->Release(this);
    }

private:
    // A handler for a Qt signal that finds the exchange gone or over without harm.
    std::function<void()> On(void (Exchange::*handler)()) const {
        return [weak = _self, handler] {
            engine::Guard(PLACE, nullptr, [&] {
                // Held for the call: delivering releases the transport's reference.
                if (const auto exchange = weak.lock()) (exchange.get()->*handler)();
            });
        };
    }

    // Sends one hop. Qt follows no redirect itself: it would send the headers, credentials included, and a
    // 307's body to wherever the redirect points (FollowRedirect decides).
    void Open(const QUrl& url, WebRequest::Method method, const QList<QPair<QByteArray, QByteArray>>& headers,
              const QByteArray& body) {
        QNetworkRequest request(url);
        for (const auto& [name, value] : headers) request.setRawHeader(name, value);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkAccessManager& network = _owner->Network();
        // Kept so that FollowRedirect can repeat the hop as it was sent; after a 303 these hold
        // the changed GET, which later hops then build on.
        _method = method;
        _headers = headers;
        _sentBody = body;
        _reply = method == WebRequest::Method::Post ? network.post(request, body) : network.get(request);
        // The reply is also the context object, so the connections end with it.
        QObject::connect(_reply, &QNetworkReply::metaDataChanged, _reply, On(&Exchange::CheckAnnouncedSize));
        QObject::connect(_reply, &QNetworkReply::readyRead, _reply, On(&Exchange::Read));
        QObject::connect(_reply, &QNetworkReply::finished, _reply, On(&Exchange::Finish));
        // A reply that ended inside get() has already sent its finished signal.
        if (_reply->isFinished()) {
            // Queued, so that this path does not run the callback before Send has returned its
            // cancel function.
            QMetaObject::invokeMethod(_reply, On(&Exchange::Finish), Qt::QueuedConnection);
        }
    }

    // True when the answer was a redirect, now followed or refused. Every hop is capped; none steps down
    // from HTTPS to HTTP; a request that carries credentials stays within its own origin, and a redirect
    // elsewhere ends it, so that the other origin receives neither its headers nor its body.
    bool FollowRedirect() {
        const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl location = _reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (!IsRedirect(status) || location.isEmpty()) return false;
        const QUrl from = _reply->url();
        // A Location may be relative: "d" received from the path /b/c leads to /b/d.
        const QUrl target = from.resolved(location);
        const QString code = QString::number(status);
        const QString refused = QStringLiteral("HTTP %1: the redirect to %2 was not followed, as ")
                                    .arg(code, LoggableAddress(target));
        if (!IsWeb(target) || !target.isValid()) {
            Fail(RequestResult::ProtocolError, refused + QStringLiteral("it is no web address"));
        } else if (from.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")) {
            // The step up from HTTP to HTTPS is allowed here, but the next test refuses it to a
            // request with credentials, since another scheme is another origin.
            Fail(RequestResult::ProtocolError, refused + QStringLiteral("it leaves HTTPS"));
        } else if (_request.CarriesCredentials() && !SameOrigin(_request.url, target)) {
            Fail(RequestResult::ProtocolError,
                 refused + QStringLiteral("it leads to another origin and the request carries credentials"));
        } else if (++_hops > _owner->Options().maxRedirects) {
            Fail(RequestResult::ProtocolError,
                 QStringLiteral("HTTP %1: more than %2 redirects")
                     .arg(code, QString::number(_owner->Options().maxRedirects)));
        } else {
            // 303, and 301 or 302 after a POST, go on as a GET without the body; 307 and 308 repeat the
            // request as it was.
            WebRequest::Method method = _method;
            QList<QPair<QByteArray, QByteArray>> headers = _headers;
            QByteArray body = _sentBody;
            if (status == 303 || (method == WebRequest::Method::Post && (status == 301 || status == 302))) {
                method = WebRequest::Method::Get;
                body.clear();
                // Content-Type described the body just dropped; the other headers go along
                // unchanged.
                headers.removeIf([](const auto& header) {
                    return header.first.compare(QByteArrayLiteral("Content-Type"), Qt::CaseInsensitive) == 0;
                });
            }
            QNetworkReply* done = _reply;
            _reply = nullptr;
            // The handlers work on whatever _reply points to, so a late signal of the old reply
            // would otherwise be taken for one of the new hop.
            done->disconnect();
            done->deleteLater();
            // The redirect's own body must not end up in front of the final answer.
            _body.clear();
            Open(target, method, headers, body);
        }
        return true;
    }

    void CheckAnnouncedSize() {
        if (_over) return;
        const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
        // Ends an oversized answer before its body is taken in. An answer that announces no length
        // is caught by Read instead.
        if (length.isValid() && TooLarge(length.toLongLong())) FailTooLarge();
    }

    void Read() {
        QNetworkReply* reply = _reply;
        if (_over || !reply) return;
        const qint64 available = reply->bytesAvailable();
        // Checked before the bytes are taken, so _body never grows past the limit: with a limit of
        // 100, 90 held and 20 waiting, the request fails with 90 held.
        if (TooLarge(_body.size() + available)) {
            FailTooLarge();
            return;
        }
        _body += reply->read(available);
    }

    void TimeOut() {
        if (_over) return;
        Fail(RequestResult::ConnectionError,
             QStringLiteral("the request timed out after %1 ms").arg(_owner->Options().timeoutMs));
    }

    void Finish() {
        if (_over) return;
        // Takes what arrived since the last readyRead. This can end the request as too large and
        // drop the reply, hence the test of _over before FollowRedirect uses it.
        Read();
        if (_over || FollowRedirect()) return;
        WebResponse response = Answer();
        const QNetworkReply::NetworkError error = _reply->error();
        // Tested before Qt's own error, because Qt reports an error for such a status too and the
        // HTTP status and reason tell more.
        if (response.statusCode >= 400) {
            const QString reason = QString::fromLatin1(
                _reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
            response.result = RequestResult::ProtocolError;
            response.error =
                reason.isEmpty()
                    ? QStringLiteral("HTTP %1").arg(response.statusCode)
                    : QStringLiteral("HTTP %1 %2").arg(QString::number(response.statusCode), reason);
        } else if (error != QNetworkReply::NoError) {
            // A connection that breaks after a 200 arrived is still a ConnectionError, and the
            // response keeps the 200.
            response.result = response.statusCode == 0 || IsConnectionFailure(error)
                                  ? RequestResult::ConnectionError
                                  : RequestResult::ProtocolError;
            // Qt's text can name the address, and after a redirect that is the last hop's rather
            // than the one first asked for; so both are treated.
            response.error = WithoutAddressSecrets(WithoutAddressSecrets(_reply->errorString(), _request.url),
                                                   _reply->url());
        } else if (_request.download == WebRequest::Download::Image) {
            DecodeImageApart(std::move(response));
            return;
        } else {
            Decode(response);
        }
        Deliver(std::move(response));
    }

    // Pictures are decoded on a worker thread: a list's worth arriving together must not stall a frame.
    // They are decoded at most at the size asked for: a small file may hold a huge picture. Cancelling
    // meanwhile drops the result.
    void DecodeImageApart(WebResponse response) {
        // The limit is for the network. The picture has arrived in full, and a slow decode must
        // not turn it into a timeout.
        if (_timer) _timer->stop();
        // Taken before the response moves into the handler below. QByteArray shares its data, so
        // this copies no bytes.
        const QByteArray body = response.body;
        auto* watcher = new QFutureWatcher<QImage>();
        // Connected before setFuture, so that a decode that ends at once is not missed. The
        // watcher belongs to no one and deletes itself, whether or not the exchange still exists.
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                         [weak = _self, watcher, response = std::move(response)]() mutable {
                             watcher->deleteLater();
                             engine::Guard(PLACE, nullptr, [&] {
                                 if (const auto exchange = weak.lock())
                                     exchange->Decoded(std::move(response), watcher->result());
                             });
                         });
        // The job gets its own body and size and touches nothing of the exchange, which may be
        // gone before it ends.
        watcher->setFuture(QtConcurrent::run(
            [body, size = _request.imageSize] { return engine::ui::DecodePicture(body, size); }));
    }

    void Decoded(WebResponse response, QImage image) {
        if (_over) return;
        if (image.isNull()) {
            response.result = RequestResult::DataProcessingError;
            response.error = QStringLiteral("the answer is not an image that can be read");
        } else {
            response.result = RequestResult::Success;
            response.image = std::move(image);
        }
        Deliver(std::move(response));
    }

    void Decode(WebResponse& response) const {
        // Stays null unless a step fails; the test at the end rests on null, not on empty.
        QString failure;
        switch (_request.download) {
            case WebRequest::Download::Text:
            // Images are decoded apart (DecodeImageApart).
            case WebRequest::Download::Image:
                break;
            case WebRequest::Download::Audio: {
                const QString extension = AudioExtension(response.body);
                if (extension.isEmpty()) {
                    failure = QStringLiteral("the answer is not a recognised audio file");
                    break;
                }
                // The name comes from the address first asked for, not the one redirected to, so a
                // repeated download replaces its file. The extension comes from the content.
                const QByteArray hash =
                    QCryptographicHash::hash(_request.url.toEncoded(), QCryptographicHash::Sha1).toHex();
                response.filePath = _owner->AudioFolder() + QString::fromLatin1(hash) + extension;
                failure = WriteFile(response.filePath, response.body);
                break;
            }
            case WebRequest::Download::File:
                response.filePath = _request.filePath;
                failure = WriteFile(response.filePath, response.body);
                break;
            case WebRequest::Download::AudioFile:
                // The content must be audio of some known kind, but the caller's path is used as
                // given, even if its extension differs from the one detected.
                if (AudioExtension(response.body).isEmpty()) {
                    failure = QStringLiteral("the answer is not a recognised audio file");
                    break;
                }
                response.filePath = _request.filePath;
                failure = WriteFile(response.filePath, response.body);
                break;
        }
        if (failure.isNull()) {
            response.result = RequestResult::Success;
        } else {
            response.result = RequestResult::DataProcessingError;
            response.error = failure;
        }
    }

    bool TooLarge(qint64 bytes) const {
        const qint64 limit = _owner->Options().maxBodyBytes;
        // A body of exactly the limit passes.
        return limit > 0 && bytes > limit;
    }
    void FailTooLarge() {
        Fail(RequestResult::DataProcessingError,
             QStringLiteral("the answer is larger than %1 bytes").arg(_owner->Options().maxBodyBytes));
    }

    // What has arrived so far.
    WebResponse Answer() const {
        WebResponse response;
        response.statusCode = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.headers = _reply->rawHeaderPairs();
        response.body = _body;
        return response;
    }

    void Fail(RequestResult result, const QString& error) {
        // Taken while the reply is still there, as Deliver drops it. A failure thus keeps the
        // status, headers and bytes so far: a timeout halfway through a 200 reports the 200.
        WebResponse response = Answer();
        response.result = result;
        response.error = error;
        Deliver(std::move(response));
    }

    void Deliver(WebResponse response) {
        // Set before Drop, because aborting sends the finished signal at once and Finish must find
        // the request over.
        _over = true;
        // Moved to a local, so the callback runs once and needs nothing of the exchange.
        auto done = std::exchange(_done, nullptr);
        Drop();
        if (!response.Succeeded()) {
            engine::Log::Info(
                QStringLiteral("%1 %2: %3, %4")
                    .arg(_request.method == WebRequest::Method::Post ? QStringLiteral("POST")
                                                                     : QStringLiteral("GET"),
                         LoggableAddress(_request.url), RequestResultName(response.result), response.error),
                lcPlatform());
        }
        // The callback may end the transport: nothing of it is touched after.
        _owner->Release(this);
        if (done) done(std::move(response));
    }

    // Stops the reply; its synchronous finished signal finds the exchange over.
    void Drop() {
        if (_timer) _timer->stop();
        if (!_reply) return;
        QNetworkReply* reply = _reply;
        // Cleared before the abort, so that handlers it sets off see no reply.
        _reply = nullptr;
        if (!reply->isFinished()) reply->abort();
        // Deleted later, as this may run inside one of the reply's own signals.
        reply->deleteLater();
    }

    // Valid while the request is open: the transport's destructor cancels every open exchange.
    NetworkTransport* _owner;
    // Weak, since a strong reference to itself would keep the exchange alive for ever.
    std::weak_ptr<Exchange> _self;
    // As first asked for. The origin test, the log and the audio file name go by this, not by the
    // current hop.
    WebRequest _request;
    std::function<void(WebResponse)> _done;
    // The network manager owns the reply and the timer and may go first, as when the callback
    // destroys a transport that owns its manager; QPointer then reads as null.
    QPointer<QNetworkReply> _reply;
    QPointer<QTimer> _timer;
    // The hop now open: what was sent, and what has arrived.
    WebRequest::Method _method = WebRequest::Method::Get;
    QList<QPair<QByteArray, QByteArray>> _headers;
    QByteArray _sentBody;
    QByteArray _body;
    // Counts over the whole request; Open does not reset it.
    int _hops = 0;
    // Set once, by Cancel or Deliver, and never cleared. Handlers test it before they do anything.
    bool _over = false;
};

// The initialisers build on each other in the order the members are declared: the folder reads the
// options already moved in, and _network points at the manager made just before it.
NetworkTransport::NetworkTransport(NetworkTransportOptions options, QNetworkAccessManager* network)
    : _options(std::move(options)),
      _audioFolder(_options.audioFolder.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                             QStringLiteral("/previews/")
                       : _options.audioFolder),
      _ownNetwork(network ? nullptr : std::make_unique<QNetworkAccessManager>()),
      _network(network ? network : _ownNetwork.get()) {
    // File names are appended directly to the folder.
    if (!_audioFolder.endsWith(QLatin1Char('/'))) _audioFolder += QLatin1Char('/');
}

NetworkTransport::~NetworkTransport() {
    // Taken out of the member first: Cancel calls Release, which would otherwise erase from the
    // map being walked.
    auto open = std::exchange(_open, {});
    for (auto& [key, exchange] : open) exchange->Cancel();
}

// Registers the exchange, starts it and returns a function that cancels it. That function holds
// only a weak reference, so calling it after the request has ended, or after the transport is
// gone, does nothing.
std::function<void()> NetworkTransport::Send(const WebRequest& request,
                                             std::function<void(WebResponse)> done) {
    Q_ASSERT_X(QThread::currentThread() == _network->thread(), "NetworkTransport",
               "requests are sent from the network's thread");
    auto exchange = std::make_shared<Exchange>(this, request, std::move(done));
    // Entered before Start, as this reference keeps the exchange alive once Send returns.
    _open.emplace(exchange.get(), exchange);
    exchange->Start(exchange);
    return [weak = std::weak_ptr<Exchange>(exchange)] {
        if (const auto open = weak.lock()) open->Cancel();
    };
}

void NetworkTransport::Release(const Exchange* exchange) {
    // May drop the last lasting reference, so callers hold their own for the length of the call.
    // Does nothing when the destructor has already emptied the map.
    _open.erase(exchange);
}

}  // namespace platform

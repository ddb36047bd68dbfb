#include "platform/deviceservices.h"

#include "engine/errorboundary.h"
#include "engine/log.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QNetworkInformation>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

const QString STORE_NOT_FOUND = QStringLiteral("PLAY_STORE_NOT_FOUND");

class DesktopSocialShare final : public SocialShare {
public:
    void Share(const QString& message) override {
        // A plain QCoreApplication has no clipboard.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(message);
        }
        engine::Log::Info(QStringLiteral("Social share with message ") + message, lcPlatform());
    }
};

class DesktopUrlOpener final : public UrlOpener {
public:
    bool Open(const QUrl& url) override {
        const bool opened = QDesktopServices::openUrl(url);
        if (!opened) {
            // Scheme and host only: the query may carry a key.
            QString warning = QStringLiteral("The system could not open a %1 link").arg(url.scheme());
            if (!url.host().isEmpty()) warning += QStringLiteral(" to ") + url.host();
            engine::Log::Warning(warning, lcPlatform());
        }
        return opened;
    }
};

class DesktopReviewClient final : public ReviewClient {
public:
    std::function<void()> RequestReviewFlow(RequestDone done) override {
        return Later([done = std::move(done)] { done(STORE_NOT_FOUND, Ticket{}); });
    }

    std::function<void()> LaunchReviewFlow(Ticket, LaunchDone done) override {
        return Later([done = std::move(done)] { done(STORE_NOT_FOUND); });
    }

private:
    // On the next turn of the event loop, as a store would answer; the context goes with an abort or
    // with the client, and takes the pending call along.
    std::function<void()> Later(std::function<void()> work) {
        auto* context = new QObject(_contexts.get());
        QTimer::singleShot(0, context, [context, work = std::move(work)] {
            context->deleteLater();
            engine::Guard("review flow", nullptr, work);
        });
        return [context = QPointer<QObject>(context)] { delete context.data(); };
    }

    std::unique_ptr<QObject> _contexts = std::make_unique<QObject>();
};

class DesktopReachability final : public Reachability {
public:
    bool IsInternetReachable() const override {
        // The system's backend (a plugin, with the D-Bus connection it opens) is loaded when first asked, in
        // the start-up's first frames rather than before the window.
        if (!_asked) {
            _asked = true;
            if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) {
                engine::Log::Info(
                    QStringLiteral("No network information backend; the probe decides reachability"),
                    lcPlatform());
            }
        }
        const QNetworkInformation* information = QNetworkInformation::instance();
        return !information || information->reachability() != QNetworkInformation::Reachability::Disconnected;
    }

private:
    mutable bool _asked = false;
};

// One connect attempt of a probe; it completes once, and not at all after an abort.
class ProbeAttempt {
public:
    explicit ProbeAttempt(std::function<void(bool answered)> done) : _done(std::move(done)) {}

    void Run(QTcpSocket* socket, const QString& host, quint16 port, int timeLimitMs,
             const std::shared_ptr<ProbeAttempt>& self) {
        _socket = socket;
        QObject::connect(socket, &QTcpSocket::connected, socket,
                         [self] { engine::Guard("probe connected", nullptr, [&] { self->Finish(true); }); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                         [self] { engine::Guard("probe failed", nullptr, [&] { self->Finish(false); }); });
        QTimer::singleShot(std::max(0, timeLimitMs), socket, [self] {
            engine::Guard("probe time limit", nullptr, [&] { self->Finish(false); });
        });
        socket->connectToHost(host, port);
    }

    void Finish(bool answered) {
        std::function<void(bool)> done = std::exchange(_done, nullptr);
        Close();
        if (done) done(answered);
    }

    void Abort() {
        _done = nullptr;
        Close();
    }

private:
    void Close() {
        // Cleared first: aborting the socket may emit its signals again.
        QTcpSocket* socket = std::exchange(_socket, nullptr).data();
        if (!socket) return;
        socket->abort();
        // Not deleted here: this may run inside one of the socket's own signals.
        socket->deleteLater();
    }

    std::function<void(bool)> _done;
    QPointer<QTcpSocket> _socket;
};

class DesktopProbe final : public Probe {
public:
    DesktopProbe(QString host, quint16 port, int timeLimitMs)
        : _host(std::move(host)), _port(port), _timeLimitMs(timeLimitMs) {}

    std::function<void()> Start(std::function<void(bool answered)> done) override {
        auto attempt = std::make_shared<ProbeAttempt>(std::move(done));
        // Owned by the probe, so that no attempt outlives it.
        attempt->Run(new QTcpSocket(_sockets.get()), _host, _port, _timeLimitMs, attempt);
        return [attempt] { attempt->Abort(); };
    }

private:
    QString _host;
    quint16 _port;
    int _timeLimitMs;
    std::unique_ptr<QObject> _sockets = std::make_unique<QObject>();
};

}  // namespace

std::unique_ptr<SocialShare> CreateSocialShare() {
    return std::make_unique<DesktopSocialShare>();
}

std::unique_ptr<UrlOpener> CreateUrlOpener() {
    return std::make_unique<DesktopUrlOpener>();
}

std::unique_ptr<ReviewClient> CreateReviewClient() {
    return std::make_unique<DesktopReviewClient>();
}

std::unique_ptr<Reachability> CreateReachability() {
    return std::make_unique<DesktopReachability>();
}

std::unique_ptr<Probe> CreateProbe(QString host, quint16 port, int timeLimitMs) {
    return std::make_unique<DesktopProbe>(std::move(host), port, timeLimitMs);
}

}  // namespace platform

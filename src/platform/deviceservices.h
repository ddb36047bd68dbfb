#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform {

// Shares a text through the system (desktop: copied to the clipboard, and the log says so).
class SocialShare {
public:
    virtual ~SocialShare() = default;
    virtual void Share(const QString& message) = 0;
};

// Opens a web address or a "mailto:" link with the system's handler.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the system could not open it.
    virtual bool Open(const QUrl& url) = 0;
};

// The store's in-app review flow, in its two steps. Each step completes once, with an error code name on
// failure (empty on success). Completions never come after the returned abort function was called.
class ReviewClient {
public:
    virtual ~ReviewClient() = default;
    struct Ticket {
        int id = 0;
    };
    using RequestDone = std::function<void(const QString& error, Ticket ticket)>;
    using LaunchDone = std::function<void(const QString& error)>;
    virtual std::function<void()> RequestReviewFlow(RequestDone done) = 0;
    virtual std::function<void()> LaunchReviewFlow(Ticket ticket, LaunchDone done) = 0;
};

// Whether the device reports a way to the internet at all (no connection means surely offline).
class Reachability {
public:
    virtual ~Reachability() = default;
    virtual bool IsInternetReachable() const = 0;
};

// A probe of a public host: completes when the host answered within the time limit. Completions never come
// after the returned abort function was called.
class Probe {
public:
    virtual ~Probe() = default;
    virtual std::function<void()> Start(std::function<void(bool answered)> done) = 0;
};

// The services of the platform the app was built for.
std::unique_ptr<SocialShare> CreateSocialShare();
std::unique_ptr<UrlOpener> CreateUrlOpener();
// The desktop has no store: both steps fail with "PLAY_STORE_NOT_FOUND", and the caller opens its page.
std::unique_ptr<ReviewClient> CreateReviewClient();
// Unknown counts as reachable, and so does a system that cannot tell: the probe decides then.
std::unique_ptr<Reachability> CreateReachability();
// A TCP connect to host:port: ICMP would need privileges a desktop app lacks.
std::unique_ptr<Probe> CreateProbe(QString host, quint16 port, int timeLimitMs);

}  // namespace platform

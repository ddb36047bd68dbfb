#pragma once

#include "platform/deviceservices.h"
#include "platform/displaymetrics.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <map>
#include <utility>
#include <vector>

// Each double outlives whatever it is handed to: the abort functions it returns refer to it.
namespace mocks {

// Keeps every message shared, in order.
class RecordingShare : public platform::SocialShare {
public:
    void Share(const QString& message) override { messages.append(message); }

    QStringList messages;
};

// Keeps every address it is asked to open and answers `result`.
class RecordingUrlOpener : public platform::UrlOpener {
public:
    bool Open(const QUrl& url) override {
        urls.append(url);
        return result;
    }

    QList<QUrl> urls;
    bool result = true;
};

// A review flow whose steps complete at once, inside the call, with the given error names (empty is a
// success). Each request hands out a new ticket; the launched tickets are kept.
class ImmediateReviewClient : public platform::ReviewClient {
public:
    std::function<void()> RequestReviewFlow(RequestDone done) override {
        ++requests;
        done(requestError, Ticket{requests});
        return [] {};
    }
    std::function<void()> LaunchReviewFlow(Ticket ticket, LaunchDone done) override {
        launched.push_back(ticket.id);
        done(launchError);
        return [] {};
    }

    QString requestError;
    QString launchError;
    int requests = 0;
    std::vector<int> launched;
};

// Reports what `reachable` says.
class SettableReachability : public platform::Reachability {
public:
    bool IsInternetReachable() const override { return reachable; }

    bool reachable = true;
};

// A probe that completes with `answer` at once, inside Start(), or, while `holding`, keeps each start
// until Release(). Aborts are counted; an aborted start is never answered.
class ScriptedProbe : public platform::Probe {
public:
    std::function<void()> Start(std::function<void(bool answered)> done) override {
        const int start = ++starts;
        if (holding) {
            _held.emplace(start, std::move(done));
        } else {
            done(answer);
        }
        return [this, start] {
            ++aborts;
            _held.erase(start);
        };
    }

    // Answers the held starts, oldest first, with `answer` as it is now.
    void Release() {
        auto held = std::exchange(_held, {});
        for (auto& [start, done] : held) done(answer);
    }
    int Held() const { return static_cast<int>(_held.size()); }

    bool answer = true;
    bool holding = false;
    int starts = 0;
    int aborts = 0;

private:
    std::map<int, std::function<void(bool)>> _held;
};

// A screen whose every value the test sets.
class SettableDisplay : public platform::DisplayMetrics {
public:
    bool IsMobile() const override { return mobile; }
    QSizeF ScreenSize() const override { return size; }
    Qt::ScreenOrientation Orientation() const override { return orientation; }
    QRectF SafeArea() const override { return safeArea; }
    double KeyboardHeight() const override { return keyboard; }
    int TouchCount() const override { return touches; }

    bool mobile = true;
    QSizeF size{400, 800};
    Qt::ScreenOrientation orientation = Qt::PortraitOrientation;
    QRectF safeArea{0, 0, 400, 800};
    double keyboard = 0;
    int touches = 0;
};

}  // namespace mocks

#pragma once

#include "platform/webrequest.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace mocks {

// Stands in for the network: answers inside Send, from a canned response for the URL or from a handler,
// and keeps every request it was sent. While `holding`, answers wait for Release(), so that a test can
// abandon a request in flight.
class FakeTransport : public platform::WebTransport {
public:
    using Handler = std::function<platform::WebResponse(const platform::WebRequest&)>;
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // The answer to every request for `url`; it wins over the handler.
    void Answer(const QUrl& url, platform::WebResponse response) {
        _answers.emplace(url, std::move(response));
    }
    // Answers the URLs without a canned answer; without one they get Unreachable().
    void AnswerWith(Handler handler) { _handler = std::move(handler); }

    static platform::WebResponse Ok(QByteArray body = {}, Headers headers = {}) {
        platform::WebResponse response;
        response.result = platform::RequestResult::Success;
        response.statusCode = 200;
        response.headers = std::move(headers);
        response.body = std::move(body);
        return response;
    }
    static platform::WebResponse HttpError(int status, Headers headers = {}) {
        platform::WebResponse response;
        response.result = platform::RequestResult::ProtocolError;
        response.statusCode = status;
        response.error = QStringLiteral("HTTP %1").arg(status);
        response.headers = std::move(headers);
        return response;
    }
    static platform::WebResponse Unreachable() {
        platform::WebResponse response;
        response.result = platform::RequestResult::ConnectionError;
        response.error = QStringLiteral("Connection refused");
        return response;
    }

    std::function<void()> Send(const platform::WebRequest& request,
                               std::function<void(platform::WebResponse)> done) override {
        sent.push_back(request);
        if (!holding) {
            done(AnswerFor(request));
            return [] {};
        }
        auto waiting = std::make_shared<Waiting>(Waiting{request, std::move(done)});
        _held.push_back(waiting);
        return [this, weak = std::weak_ptr<Waiting>(waiting)] {
            const auto open = weak.lock();
            if (!open) return;
            std::erase(_held, open);
            ++aborts;
        };
    }

    // Answers the held requests, oldest first, with the answers known now; returns how many.
    int Release() {
        auto released = std::exchange(_held, {});
        for (const auto& waiting : released) waiting->done(AnswerFor(waiting->request));
        return static_cast<int>(released.size());
    }
    int HeldCount() const { return static_cast<int>(_held.size()); }

    // Every request, in the order sent.
    std::vector<platform::WebRequest> sent;
    bool holding = false;
    // Held requests that were aborted before their answer.
    int aborts = 0;

private:
    struct Waiting {
        platform::WebRequest request;
        std::function<void(platform::WebResponse)> done;
    };

    platform::WebResponse AnswerFor(const platform::WebRequest& request) const {
        if (const auto found = _answers.constFind(request.url); found != _answers.cend()) return *found;
        return _handler ? _handler(request) : Unreachable();
    }

    QHash<QUrl, platform::WebResponse> _answers;
    Handler _handler;
    std::vector<std::shared_ptr<Waiting>> _held;
};

}  // namespace mocks

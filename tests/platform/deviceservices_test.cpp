/*
 * Exercises the desktop device services: sharing a message, opening links, the review flow,
 * reachability and the connection probe. Review steps and probes take a completion callback and
 * return an abort function, and the tests turn the event loop until the callback has run. To show
 * that a callback stays silent, a second request is started later on a fresh object, and its
 * answer marks the time by which the first would have come. Probes connect to loopback servers,
 * and links use test schemes routed to a local handler.
 */
#include "platform/deviceservices.h"
#include "logcapture.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QNetworkInformation>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace platform;

namespace {

using testsupport::LogCapture;
using testsupport::LogLevel;

// Takes the addresses of a test scheme, as a browser would.
class UrlHandler : public QObject {
    Q_OBJECT
public slots:
    // Has to be a slot: QDesktopServices finds it by the name "open" through the meta-object
    // system.
    void open(const QUrl& url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

// The completions of one probe start.
struct Answers {
    // A count rather than a flag, so that a second completion is noticed.
    int calls = 0;
    bool answered = false;

    // The callback holds a pointer to this object, which must stay in place until the callback has
    // run or been silenced.
    std::function<void(bool)> Done() {
        return [this](bool value) {
            ++calls;
            answered = value;
        };
    }
};

bool WaitFor(const Answers& answers) {
    return QTest::qWaitFor([&] { return answers.calls > 0; }, 10000);
}

TEST(DesktopSocialShare, LogsTheMessage_AndCopiesItToTheClipboard) {
    const QString message =
        QStringLiteral("I got 4/5 on today's Tunefox \u266a https://tunefox.example/d?x=1");
    LogCapture log;
    CreateSocialShare()->Share(message);

    EXPECT_TRUE(log.Contains(LogLevel::Info, QStringLiteral("Social share with message ") + message));
    // Fetched after the log check, so a platform without a clipboard still has the logging tested
    // before the skip.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) GTEST_SKIP() << "this platform has no clipboard";
    EXPECT_EQ(clipboard->text(), message);
}

TEST(DesktopUrlOpener, ReturnsWhetherTheSystemOpenedIt_AndWarnsWithoutTheQuery) {
    UrlHandler handler;
    QDesktopServices::setUrlHandler(QStringLiteral("tunefox-opens"), &handler, "open");
    // A handler without that method fails the open, so no real browser is started.
    QDesktopServices::setUrlHandler(QStringLiteral("tunefox-fails"), &handler, "missing");
    // An empty `warning` means that none may be logged.
    struct Case {
        const char* url = nullptr;
        bool opened = false;
        std::optional<QString> warning;
    };
    // The failing links cover both forms of the warning. The second case has a host, which is
    // named without path or query; the third has no `//` and thus no host, so only the scheme
    // appears.
    const Case cases[] = {
        {"tunefox-opens://store.example/app?id=1", true, std::nullopt},
        {"tunefox-fails://store.example/app?key=secret", false,
         QStringLiteral("The system could not open a tunefox-fails link to store.example")},
        {"tunefox-fails:someone@example.com?subject=key", false,
         QStringLiteral("The system could not open a tunefox-fails link")},
    };
    auto opener = CreateUrlOpener();
    for (const auto& [text, opened, warning] : cases) {
        SCOPED_TRACE(text);
        const QUrl url(QString::fromLatin1(text));
        LogCapture log;
        handler.opened.clear();

        EXPECT_EQ(opener->Open(url), opened);
        // The handler must receive the whole address, query included; only the log text is
        // shortened.
        EXPECT_EQ(handler.opened, opened ? QList<QUrl>{url} : QList<QUrl>{});
        if (warning) {
            ASSERT_EQ(log.Count(LogLevel::Warning), 1);
            EXPECT_EQ(log.Lines().front().text, *warning);
        } else {
            EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        }
    }
    // Handlers are registered for the whole process, so they are removed for the tests that run
    // after this one.
    QDesktopServices::unsetUrlHandler(QStringLiteral("tunefox-opens"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("tunefox-fails"));
}

// Starts one step of the review flow; `error` gets its answer.
using ReviewStep = std::function<std::function<void()>(ReviewClient&, std::optional<QString>& error)>;

struct NamedStep {
    const char* name;
    ReviewStep start;
};

// Brings two different signatures into one shape, so both tests can loop over the steps. The
// request's ticket is ignored, and the launch gets a default one. Each callback writes to `error`
// by reference, so that variable must outlive the pending step.
const NamedStep REVIEW_STEPS[] = {
    {"request",
     [](ReviewClient& client, std::optional<QString>& error) {
         return client.RequestReviewFlow([&error](const QString& e, ReviewClient::Ticket) { error = e; });
     }},
    {"launch",
     [](ReviewClient& client, std::optional<QString>& error) {
         return client.LaunchReviewFlow({}, [&error](const QString& e) { error = e; });
     }},
};

TEST(DesktopReviewClient, EachStepFailsOnALaterTurn_ForWantOfAStore) {
    for (const auto& [name, start] : REVIEW_STEPS) {
        SCOPED_TRACE(name);
        auto client = CreateReviewClient();
        std::optional<QString> error;
        const auto abort = start(*client, error);
        // The answer may only come from the event loop, which means the caller already holds the
        // abort function when its callback runs.
        EXPECT_FALSE(error) << "not inside the call";
        ASSERT_TRUE(QTest::qWaitFor([&] { return error.has_value(); }));
        EXPECT_EQ(*error, QStringLiteral("PLAY_STORE_NOT_FOUND"));
        // Aborting after the answer has arrived must be possible too.
        abort();
    }
}

TEST(DesktopReviewClient, NeverCallsBack_AfterAnAbortOrWithTheClientGone) {
    for (const auto& [name, start] : REVIEW_STEPS) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(name) + (destroy ? ", client gone" : ", aborted"));
            auto client = CreateReviewClient();
            std::optional<QString> silenced;
            const auto abort = start(*client, silenced);
            if (destroy) {
                client.reset();
            } else {
                abort();
            }
            // Started later, so it answers after the silenced one would have.
            auto control = CreateReviewClient();
            std::optional<QString> answered;
            start(*control, answered);
            ASSERT_TRUE(QTest::qWaitFor([&] { return answered.has_value(); }));
            EXPECT_FALSE(silenced);
            // In one round this is a second abort, in the other an abort whose client no longer
            // exists, so the returned function must not depend on a living client.
            abort();
        }
    }
}

TEST(DesktopReachability, FollowsTheSystem_AndIsReachableWhenItCannotTell) {
    auto reachability = CreateReachability();
    // Asked first: the system's backend is loaded by the first question.
    const bool reachable = reachability->IsInternetReachable();
    const QNetworkInformation* information = QNetworkInformation::instance();
    // Only an explicit Disconnected counts as unreachable. A null instance, when no backend could
    // be loaded, and an Unknown state both lead to "reachable".
    const bool disconnected =
        information && information->reachability() == QNetworkInformation::Reachability::Disconnected;
    EXPECT_EQ(reachable, !disconnected);
}

// A loopback server that never accepts: its queue of one is taken by `_filler`, and the kernel drops
// every later connect attempt unanswered.
class SilentServer {
public:
    SilentServer() {
        // With no pending connections allowed, QTcpServer takes nothing from the kernel's queue
        // even while the event loop runs. The backlog size is set before listen() because it is
        // applied there.
        _server.setMaxPendingConnections(0);
        _server.setListenBacklogSize(0);
        _server.listen(QHostAddress::LocalHost);
        _filler.connectToHost(QHostAddress::LocalHost, _server.serverPort());
        // The queue must be full before a probe starts, otherwise the probe would take the free
        // place and connect. The kernel completes this handshake without an accept.
        _filler.waitForConnected();
    }
    quint16 Port() const { return _server.serverPort(); }

private:
    QTcpServer _server;
    QTcpSocket _filler;
};

TEST(DesktopProbe, AnswersWhenTheHostAcceptsWithinTheTimeLimit) {
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    QTcpServer closing;
    ASSERT_TRUE(closing.listen(QHostAddress::LocalHost));
    // Read before close(), after which serverPort() returns 0. The port was free to bind a moment
    // ago and now has no listener, so a connection to it is refused.
    const quint16 closed = closing.serverPort();
    closing.close();
    const SilentServer silent;
    struct Case {
        const char* what;
        quint16 port;
        int timeLimitMs;
        bool answered;
    };
    // Only the last case is meant to run into its limit. The other two get ten seconds, so their
    // result comes from the host's reply.
    const Case cases[] = {
        {"listening", listening.serverPort(), 10000, true},
        {"refused", closed, 10000, false},
        {"past the time limit", silent.Port(), 100, false},
    };
    for (const auto& [what, port, timeLimitMs, answered] : cases) {
        SCOPED_TRACE(what);
        auto probe = CreateProbe(QStringLiteral("127.0.0.1"), port, timeLimitMs);
        Answers answers;
        const auto abort = probe->Start(answers.Done());
        ASSERT_TRUE(WaitFor(answers));
        // Another pass of the event loop gives a duplicate completion the chance to show up before
        // the count is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.calls, 1);
        EXPECT_EQ(answers.answered, answered);
        abort();
    }
}

TEST(DesktopProbe, NeverCallsBack_AfterAnAbortOrWithTheProbeGone) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "probe gone" : "aborted");
        auto probe = CreateProbe(QStringLiteral("127.0.0.1"), server.serverPort(), 10000);
        Answers silenced;
        const auto abort = probe->Start(silenced.Done());
        if (destroy) {
            probe.reset();
        } else {
            abort();
        }
        // Goes to the same server as the silenced probe but starts later, so once it has answered,
        // a callback from the first would have been counted.
        auto control = CreateProbe(QStringLiteral("127.0.0.1"), server.serverPort(), 10000);
        Answers answers;
        control->Start(answers.Done());
        ASSERT_TRUE(WaitFor(answers));
        EXPECT_TRUE(answers.answered);
        EXPECT_EQ(silenced.calls, 0);
        // Also called when the probe is already destroyed, or for the second time.
        abort();
    }
}

}  // namespace

#include "deviceservices_test.moc"

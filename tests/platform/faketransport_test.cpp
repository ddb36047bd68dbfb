#include "faketransport.h"

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/runtime.h"

#include <gtest/gtest.h>

using mocks::FakeTransport;
using platform::WebRequest;
using platform::WebResponse;

namespace {

class Host : public engine::Behaviour {};

engine::Routine<> FetchInto(platform::WebTransport& through, QUrl url, QStringList* out) {
    WebRequest request{.url = url};
    const WebResponse response = co_await platform::Fetch(through, request);
    out->append(platform::RequestResultName(response.result) + QLatin1Char(' ') + response.Text());
}

}  // namespace

class FakeTransportTest : public ::testing::Test {
protected:
    FakeTransport fake;
    engine::Runtime runtime;
    engine::Scene screen{runtime, QStringLiteral("Test")};
    Host* host = engine::Element::CreateRoot(QStringLiteral("root"), &screen)->AddComponent<Host>();
};

TEST_F(FakeTransportTest, AnswersAtOnce_FromCannedAnswersThenTheHandler_AndRecordsTheRequests) {
    fake.Answer(QUrl("http://x/a"), FakeTransport::Ok("canned"));
    QStringList log;
    host->StartRoutine(FetchInto(fake, QUrl("http://x/b"), &log));
    fake.AnswerWith([](const WebRequest& request) { return FakeTransport::Ok(request.url.path().toUtf8()); });
    host->StartRoutine(FetchInto(fake, QUrl("http://x/a"), &log));
    host->StartRoutine(FetchInto(fake, QUrl("http://x/b"), &log));
    EXPECT_EQ(log, (QStringList{"ConnectionError ", "Success canned", "Success /b"}));
    ASSERT_EQ(fake.sent.size(), 3u);
    EXPECT_EQ(fake.sent[1].url.toString().toStdString(), "http://x/a");
}

TEST_F(FakeTransportTest, HeldAnswer_WaitsForRelease_OrIsAbortedWithItsRoutine) {
    fake.Answer(QUrl("http://x/a"), FakeTransport::HttpError(503, {{"Retry-After", "5"}}));
    fake.holding = true;
    QStringList log;
    host->StartRoutine(FetchInto(fake, QUrl("http://x/a"), &log));
    auto abandoned = host->StartRoutine(FetchInto(fake, QUrl("http://x/a"), &log));
    EXPECT_EQ(fake.HeldCount(), 2);
    host->StopRoutine(abandoned);
    EXPECT_EQ(fake.aborts, 1);
    EXPECT_EQ(fake.Release(), 1);
    runtime.Loop().Step(1.0 / 60.0);
    EXPECT_EQ(log, QStringList{"ProtocolError "});
}

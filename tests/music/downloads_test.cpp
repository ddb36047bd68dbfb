#include "music/downloads.h"
#include "engine/element.h"
#include "engine/runtime.h"
#include "faketransport.h"
#include "logcapture.h"

#include <gtest/gtest.h>

#include <optional>

using mocks::FakeTransport;

namespace {

class Host : public engine::Behaviour {};

}  // namespace

// A failed picture or preview download names its address in the log as host and path: a media address may
// carry a signature or key in its query, a fragment, or user info.
TEST(MediaDownloads, AFailure_IsLoggedWithHostAndPathOnly_AndReportedOnce) {
    const QUrl address(
        QStringLiteral("https://me:pass-HIDDEN@cdn.test/art/a%20b/300x300bb.jpg"
                       "?sig=HIDDEN&key=HIDDEN#frag-HIDDEN"));
    enum class Kind { Picture, Preview };
    struct Case {
        Kind kind = Kind::Picture;
        platform::WebResponse answer;
        const char* line = nullptr;
    };
    const Case cases[] = {
        {Kind::Picture, FakeTransport::HttpError(404),
         "The picture cdn.test/art/a b/300x300bb.jpg could not be loaded"},
        {Kind::Picture, FakeTransport::Unreachable(),
         "The picture cdn.test/art/a b/300x300bb.jpg could not be loaded"},
        {Kind::Preview, FakeTransport::HttpError(403),
         "The preview cdn.test/art/a b/300x300bb.jpg could not be loaded"},
    };
    engine::Runtime runtime;
    engine::Scene screen{runtime, QStringLiteral("Core")};
    Host* host = engine::Element::CreateRoot(QStringLiteral("host"), &screen)->AddComponent<Host>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeTransport transport;
        transport.Answer(address, c.answer);
        testsupport::LogCapture capture;
        int reports = 0;
        int calls = 0;
        auto report = [&](const platform::WebResponse& response) {
            ++reports;
            EXPECT_FALSE(response.Succeeded());
        };
        if (c.kind == Kind::Picture) {
            host->StartRoutine(
                music::DownloadImage(transport, address, report, [&](engine::ui::Sprite image) {
                    EXPECT_TRUE(image.IsNull());
                    ++calls;
                }));
        } else {
            host->StartRoutine(music::DownloadTrack(transport, address, report, [&](QString clip) {
                EXPECT_TRUE(clip.isNull());
                ++calls;
            }));
        }
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Info, QString::fromLatin1(c.line)));
        for (const auto& line : capture.Lines()) {
            EXPECT_FALSE(line.text.contains(QStringLiteral("HIDDEN")) ||
                         line.text.contains(QStringLiteral("me:")))
                << line.text.toStdString();
        }
    }

    // A download that arrives says nothing.
    FakeTransport transport;
    transport.Answer(address, FakeTransport::Ok("RIFF"));
    testsupport::LogCapture capture;
    host->StartRoutine(music::DownloadTrack(transport, address, {}, {}));
    EXPECT_TRUE(capture.Lines().empty());
}

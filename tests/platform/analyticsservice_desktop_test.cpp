#include "logcapture.h"
#include "platform/analyticsservice.h"
#include "scopedclock.h"

#include "engine/clock.h"
#include "engine/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

using namespace platform;

namespace platform {
void PrintTo(const AnalyticsEvent& event, std::ostream* os) {
    *os << event.time.toString(Qt::ISODateWithMs).toStdString() << ' ' << event.name.toStdString() << " ("
        << event.parameters.size() << " parameters)";
}
}  // namespace platform

namespace {

// A collector on a loopback port: answers each POST with the next status and keeps the bodies.
class LoopbackCollector {
public:
    explicit LoopbackCollector(QList<int> statuses) : _statuses(std::move(statuses)) {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
            }
        });
    }

    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/events").arg(_server.serverPort())); }

    QList<QByteArray> bodies;

private:
    void Read(QTcpSocket* socket) {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        const QByteArray headers = buffer.left(headerEnd).toLower();
        const qsizetype at = headers.indexOf("content-length:");
        const qsizetype length =
            at < 0 ? 0 : headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        if (buffer.size() < headerEnd + 4 + length) return;
        bodies.append(buffer.mid(headerEnd + 4, length));
        const int status = _statuses.isEmpty() ? 200 : _statuses.takeFirst();
        socket->write(QStringLiteral("HTTP/1.1 %1 X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                          .arg(status)
                          .toLatin1());
        socket->disconnectFromHost();
        _buffers.remove(socket);
    }

    QTcpServer _server;
    QList<int> _statuses;
    QHash<QTcpSocket*, QByteArray> _buffers;
};

QList<QByteArray> Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// A 64 KiB tmpfs over a folder, for a disk that really fills up; mounting needs root.
class SmallDisk {
public:
    explicit SmallDisk(QString path) : _path(std::move(path)) {
        QDir().mkpath(_path);
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", _path});
        _mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
                   mount.exitCode() == 0;
    }
    ~SmallDisk() {
        if (_mounted) QProcess::execute("umount", {_path});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return _mounted; }

private:
    QString _path;
    bool _mounted = false;
};

bool WarnedAbout(const testsupport::LogCapture& log, const QString& cause) {
    return std::any_of(log.Lines().begin(), log.Lines().end(), [&](const testsupport::LogLine& line) {
        return line.level == testsupport::LogLevel::Warning && line.text.contains(cause);
    });
}

bool AllParse(const QList<QByteArray>& lines) {
    for (const auto& line : lines) {
        if (!nlohmann::json::accept(line.toStdString())) return false;
    }
    return true;
}

const AnalyticsParameters ADDED{{QStringLiteral("playlistId"), QStringLiteral("pl.a")},
                                {QStringLiteral("gamesStarted"), 1},
                                {QStringLiteral("won"), false}};

}  // namespace

class DesktopAnalytics : public ::testing::Test {
protected:
    QString EventsFile() const { return dir.path() + QStringLiteral("/AnalyticsEvents.jsonl"); }
    QString SetAside(int n) const { return dir.path() + QStringLiteral("/AnalyticsEvents.%1.jsonl").arg(n); }

    void AppendToEventsFile(const QByteArray& bytes) {
        QFile file(EventsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The "n" parameter of each event in the file.
    static std::vector<int> Numbers(const QString& path) {
        std::vector<int> numbers;
        for (const auto& event : ReadAnalyticsEvents(path)) {
            numbers.push_back(std::get<int>(event.parameters.value(QStringLiteral("n"))));
        }
        return numbers;
    }

    const QDateTime now{QDate(2025, 3, 7), QTime(12, 30, 15, 250)};

    testsupport::ScopedClock clock{QDate(2025, 3, 7), QTime(12, 30, 15, 250)};
    QTemporaryDir dir;
};

TEST_F(DesktopAnalytics, RecordedEvents_AreAppendedAsJsonLines) {
    auto service = CreateAnalyticsService(dir.path());
    service->RecordEvent(QStringLiteral("favouriteAdded"), ADDED);
    service->Flush();
    service = CreateAnalyticsService(dir.path());
    service->RecordEvent(QStringLiteral("seenHowToPlay"), {});

    const QList<QByteArray> lines = Lines(EventsFile());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], R"({"time":"2025-03-07T12:30:15.250","name":"favouriteAdded",)"
                        R"("parameters":{"gamesStarted":1,"playlistId":"pl.a","won":false}})");
    EXPECT_EQ(lines[1], R"({"time":"2025-03-07T12:30:15.250","name":"seenHowToPlay","parameters":{}})");
}

TEST_F(DesktopAnalytics, OptOut_StopsRecording_AndLastsAfterARestart) {
    auto service = CreateAnalyticsService(dir.path());
    service->RecordEvent(QStringLiteral("favouriteAdded"), ADDED);
    EXPECT_FALSE(service->IsOptedOut());
    service->OptOut();
    service->RecordEvent(QStringLiteral("favouriteRemoved"), ADDED);
    EXPECT_TRUE(service->IsOptedOut());

    auto restarted = CreateAnalyticsService(dir.path());
    EXPECT_TRUE(restarted->IsOptedOut());
    restarted->RecordEvent(QStringLiteral("favouriteAdded"), ADDED);
    EXPECT_EQ(Lines(EventsFile()).size(), 1);
}

TEST_F(DesktopAnalytics, OptOut_ThatCannotBeStored_Fails_LeavesCollectingOn_AndCanBeRetried) {
    // A regular file where the data folder should be: the folder cannot be made, even as root.
    const QString folder = dir.path() + QStringLiteral("/data");
    QFile obstacle(folder);
    ASSERT_TRUE(obstacle.open(QIODevice::WriteOnly));
    obstacle.close();
    LoopbackCollector collector({});
    QNetworkAccessManager network;
    auto service = CreateAnalyticsService(folder, collector.Url(), &network);

    service->RecordEvent(QStringLiteral("favouriteAdded"), ADDED);
    EXPECT_THROW(service->OptOut(), ConsentCheckError);
    EXPECT_FALSE(service->IsOptedOut());
    service->Flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector.bodies.size() == 1; }, 5000))
        << "the events collected before the failed opt-out are still sent";
    EXPECT_EQ(nlohmann::json::parse(collector.bodies[0].toStdString())[0]["name"], "favouriteAdded");

    ASSERT_TRUE(QFile::remove(folder));
    service->RecordEvent(QStringLiteral("seenHowToPlay"), {});
    EXPECT_EQ(Lines(folder + QStringLiteral("/AnalyticsEvents.jsonl")).size(), 1);
    service->OptOut();
    EXPECT_TRUE(service->IsOptedOut());
    EXPECT_TRUE(CreateAnalyticsService(folder)->IsOptedOut());
}

TEST_F(DesktopAnalytics, Flush_PostsCollectedEvents_KeepsThemAfterAFailedPost_AndNothingAfterOptOut) {
    LoopbackCollector collector({503, 200});
    QNetworkAccessManager network;
    auto service = CreateAnalyticsService(dir.path(), collector.Url(), &network);
    testsupport::LogCapture log;

    service->RecordEvent(QStringLiteral("favouriteAdded"), ADDED);
    service->Flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector.bodies.size() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Count(testsupport::LogLevel::Warning) == 1; }, 5000));
    EXPECT_FALSE(log.Lines().back().text.contains(QStringLiteral("127.0.0.1")))
        << "the address may carry a key";
    service->RecordEvent(QStringLiteral("seenHowToPlay"), {});
    service->Flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector.bodies.size() == 2; }, 5000));

    const auto first = nlohmann::json::parse(collector.bodies[0].toStdString());
    const auto second = nlohmann::json::parse(collector.bodies[1].toStdString());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0]["name"], "favouriteAdded");
    EXPECT_EQ(second[0]["parameters"]["playlistId"], "pl.a");
    EXPECT_EQ(second[1]["name"], "seenHowToPlay");

    service->OptOut();
    service->RecordEvent(QStringLiteral("favouriteRemoved"), ADDED);
    service->Flush();
    QTest::qWait(200);
    EXPECT_EQ(collector.bodies.size(), 2);
}

TEST_F(DesktopAnalytics, OnAFullDisk_KeepsWholeLines_AndWarnsOncePerRunOfFailures) {
    const QString folder = dir.path() + QStringLiteral("/disk");
    SmallDisk disk(folder);
    if (!disk.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root)";
    // Taken away later to free room on the disk.
    QFile filler(folder + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    ASSERT_EQ(filler.write(QByteArray(16 * 1024, 'x')), 16 * 1024);
    filler.close();
    auto service = CreateAnalyticsService(folder);
    testsupport::LogCapture log;
    const AnalyticsParameters bulky{{QStringLiteral("text"), QString(300, u'a')}};
    // Records until a warning comes; returns the events that were stored.
    const auto fill = [&](int warnings) {
        int stored = 0;
        while (log.Count(testsupport::LogLevel::Warning) < warnings && stored < 1000) {
            service->RecordEvent(QStringLiteral("filling"), bulky);
            ++stored;
        }
        return stored - 1;
    };

    int stored = fill(1);
    ASSERT_EQ(log.Count(testsupport::LogLevel::Warning), 1) << "the full disk is reported";
    EXPECT_TRUE(WarnedAbout(log, QStringLiteral("No space left on device")));
    for (int i = 0; i < 3; ++i) service->RecordEvent(QStringLiteral("filling"), bulky);
    EXPECT_EQ(log.Count(testsupport::LogLevel::Warning), 1) << "one warning for a run of failures";

    ASSERT_TRUE(filler.remove());
    service->RecordEvent(QStringLiteral("roomAgain"), {});
    stored += 1 + fill(2);
    EXPECT_EQ(log.Count(testsupport::LogLevel::Warning), 2) << "a failure after a success warns again";

    QFile events(folder + QStringLiteral("/AnalyticsEvents.jsonl"));
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    EXPECT_TRUE(events.readAll().endsWith('\n')) << "no torn line at the end";
    const QList<QByteArray> lines = Lines(events.fileName());
    EXPECT_EQ(lines.size(), stored);
    EXPECT_TRUE(AllParse(lines));
}

TEST_F(DesktopAnalytics, FailingAppends_WarnOncePerRun_NamingTheCause) {
    auto service = CreateAnalyticsService(dir.path());
    testsupport::LogCapture log;
    // A folder in the file's place cannot be opened for writing, even as root.
    const struct {
        bool blocked;
        int warnings;
    } steps[] = {{true, 1}, {true, 1}, {false, 1}, {false, 1}, {true, 2}, {true, 2}, {false, 2}};
    QList<QByteArray> stored;
    for (int i = 0; i < int(std::size(steps)); ++i) {
        if (steps[i].blocked && !QFileInfo(EventsFile()).isDir()) {
            stored += Lines(EventsFile());
            QFile::remove(EventsFile());
            ASSERT_TRUE(QDir().mkpath(EventsFile()));
        } else if (!steps[i].blocked) {
            QDir(EventsFile()).rmdir(EventsFile());
        }
        service->RecordEvent(QStringLiteral("step"), {{QStringLiteral("n"), i}});
        EXPECT_EQ(log.Count(testsupport::LogLevel::Warning), steps[i].warnings) << "step " << i;
    }
    stored += Lines(EventsFile());
    EXPECT_EQ(stored.size(), 3);
    EXPECT_TRUE(AllParse(stored));

    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/probe")));
    QFile probe(dir.path() + QStringLiteral("/probe"));
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly | QIODevice::Append));
    EXPECT_TRUE(WarnedAbout(log, probe.errorString()));
}

TEST_F(DesktopAnalytics, AFileEndingInATornLine_GetsTheNextEventOnANewLine) {
    const QByteArray whole = R"({"time":"2025-03-07T12:30:15.250","name":"a","parameters":{}})";
    const QByteArray torn = R"({"time":"2025-03-07T12:3)";
    AppendToEventsFile(whole + '\n' + torn);

    CreateAnalyticsService(dir.path())->RecordEvent(QStringLiteral("b"), {});

    const QList<QByteArray> lines = Lines(EventsFile());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], whole);
    EXPECT_EQ(lines[1], torn);
    EXPECT_EQ(lines[2], R"({"time":"2025-03-07T12:30:15.250","name":"b","parameters":{}})");
    EXPECT_EQ(ReadAnalyticsEvents(EventsFile()),
              (std::vector<AnalyticsEvent>{{now, QStringLiteral("a"), {}}, {now, QStringLiteral("b"), {}}}));
}

TEST_F(DesktopAnalytics, AWriteThatStopsPartWay_IsCutBackToTheLastWholeLine) {
    // A disk with room for `room` more bytes; below zero it has room for all.
    struct Case {
        const char* what;
        qint64 room;
        bool errorAfterPart;
    };
    const Case cases[] = {
        {"takes part of the line, then nothing", 20, false},
        {"takes part of the line and reports an error", 20, true},
        {"takes nothing", 0, false},
    };
    for (const auto& [what, room, errorAfterPart] : cases) {
        SCOPED_TRACE(what);
        QTemporaryDir folder;
        qint64 left = -1;
        AnalyticsFileOptions options;
        // The binding by name: clang 14 (clang-tidy) cannot capture a structured binding.
        options.write = [&, errorAfterPart = errorAfterPart](QFile& file, const QByteArray& bytes) -> qint64 {
            if (left < 0) return file.write(bytes);
            const qint64 taken = file.write(bytes.left(left));
            left -= taken;
            if (taken == bytes.size()) return taken;
            return taken == 0 || errorAfterPart ? -1 : taken;
        };
        auto service = CreateAnalyticsService(folder.path(), {}, nullptr, options);
        testsupport::LogCapture log;
        const QString file = folder.path() + QStringLiteral("/AnalyticsEvents.jsonl");

        service->RecordEvent(QStringLiteral("e"), {{QStringLiteral("n"), 1}});
        const QList<QByteArray> before = Lines(file);
        left = room;
        service->RecordEvent(QStringLiteral("e"), {{QStringLiteral("n"), 2}});
        service->RecordEvent(QStringLiteral("e"), {{QStringLiteral("n"), 3}});
        EXPECT_EQ(Lines(file), before);
        EXPECT_EQ(log.Count(testsupport::LogLevel::Warning), 1);

        left = -1;
        service->RecordEvent(QStringLiteral("e"), {{QStringLiteral("n"), 4}});
        left = room;
        service->RecordEvent(QStringLiteral("e"), {{QStringLiteral("n"), 5}});
        EXPECT_EQ(log.Count(testsupport::LogLevel::Warning), 2) << "a failure after a success warns again";
        const QList<QByteArray> lines = Lines(file);
        EXPECT_TRUE(AllParse(lines));
        EXPECT_EQ(Numbers(file), (std::vector<int>{1, 4}));
    }
}

TEST_F(DesktopAnalytics, ReadingBack_GivesTheRecordedEvents_AndSkipsLinesThatCannotBeRead) {
    EXPECT_TRUE(ReadAnalyticsEvents(EventsFile()).empty());
    auto service = CreateAnalyticsService(dir.path());
    service->RecordEvent(QStringLiteral("favouriteAdded"), ADDED);
    const QByteArray unreadable[] = {
        R"({"time":"2025-03-07T12:3)",
        "not json",
        "[1,2]",
        R"({"name":"a","parameters":{}})",
        R"({"time":"yesterday","name":"a","parameters":{}})",
        R"({"time":"2025-03-07T12:30:15.250","name":1,"parameters":{}})",
        R"({"time":"2025-03-07T12:30:15.250","name":"a","parameters":[]})",
        R"({"time":"2025-03-07T12:30:15.250","name":"a","parameters":{"x":1.5}})",
        R"({"time":"2025-03-07T12:30:15.250","name":"a","parameters":{"x":{"y":1}}})",
        R"({"time":"2025-03-07T12:30:15.250","name":"a","parameters":{"x":4294967296}})",
        "",
    };
    for (const auto& line : unreadable) AppendToEventsFile(line + '\n');
    const AnalyticsParameters edges{{QStringLiteral("none"), QString()},
                                    {QStringLiteral("low"), std::numeric_limits<int>::min()},
                                    {QStringLiteral("text"), QStringLiteral("\u00e9t\u00e9 \"quoted\"")}};
    service->RecordEvent(QStringLiteral("seenHowToPlay"), edges);

    EXPECT_EQ(ReadAnalyticsEvents(EventsFile()),
              (std::vector<AnalyticsEvent>{{now, QStringLiteral("favouriteAdded"), ADDED},
                                           {now, QStringLiteral("seenHowToPlay"), edges}}));
}

TEST_F(DesktopAnalytics, TheEventsFile_IsSetAsideAtItsCap_KeepingTheNewest) {
    // One-letter names and one-digit numbers: every line is as long.
    const qint64 line =
        QByteArray(R"({"time":"2025-03-07T12:30:15.250","name":"e","parameters":{"n":0}})").size() + 1;
    auto service = CreateAnalyticsService(dir.path(), {}, nullptr, {.maxBytes = 2 * line, .keptFiles = 2});
    for (int n = 0; n < 9; ++n) service->RecordEvent(QStringLiteral("e"), {{QStringLiteral("n"), n}});

    EXPECT_EQ(Numbers(EventsFile()), (std::vector<int>{8}));
    EXPECT_EQ(Numbers(SetAside(1)), (std::vector<int>{6, 7}));
    EXPECT_EQ(Numbers(SetAside(2)), (std::vector<int>{4, 5}));
    EXPECT_FALSE(QFileInfo::exists(SetAside(3)));
}

TEST_F(DesktopAnalytics, AFileThatCannotBeSetAside_KeepsGrowing_AndIsSetAsideLater) {
    const qint64 line =
        QByteArray(R"({"time":"2025-03-07T12:30:15.250","name":"e","parameters":{"n":0}})").size() + 1;
    auto service = CreateAnalyticsService(dir.path(), {}, nullptr, {.maxBytes = 2 * line, .keptFiles = 1});
    testsupport::LogCapture log;
    // A folder in the place of the oldest file cannot be removed.
    ASSERT_TRUE(QDir().mkpath(SetAside(1)));
    for (int n = 0; n < 5; ++n) service->RecordEvent(QStringLiteral("e"), {{QStringLiteral("n"), n}});
    EXPECT_EQ(Numbers(EventsFile()), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(log.Count(testsupport::LogLevel::Warning), 1);

    ASSERT_TRUE(QDir().rmdir(SetAside(1)));
    service->RecordEvent(QStringLiteral("e"), {{QStringLiteral("n"), 5}});
    EXPECT_EQ(Numbers(SetAside(1)), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Numbers(EventsFile()), (std::vector<int>{5}));
    EXPECT_EQ(log.Count(testsupport::LogLevel::Warning), 1);
}

/*
 * Runs the whole app on a testbed and checks which notifications stand scheduled after it starts,
 * loses focus and regains it. Start builds the app with a pinned clock, a scripted web transport
 * and a picture writer the test controls; Leave and Return switch the focus and run frames so that
 * waiting work can go on. Leaving sets the streak and return reminders, while returning cancels
 * what is there and asks for tomorrow's featured playlist, whose notification needs a picture
 * downloaded and written first. Tests change the player, the transport or the writer between these
 * steps and then read the recorded notifications.
 */
#include "engagement/notificationmanager.h"

#include "apptestbed.h"
#include "logcapture.h"
#include "menu/homelist.h"
#include "saves/playersave.h"
#include "saves/playlistssave.h"
#include "saves/savehelper.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

using engagement::NotificationManager;
using platform::Notification;
using testsupport::AppTestbed;
using testsupport::LogLevel;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Today's and tomorrow's featured playlists on the testbed's day (20000 is even).
const QString TODAY_ID = QStringLiteral("pl.today");
const QString TOMORROW_ID = QStringLiteral("pl.tomorrow");
// The space after the last escape is needed: a hex escape takes in every hex digit that follows,
// so the "a" of the text would otherwise become part of it. The 14 bytes are compared with the
// file on disk.
const QByteArray PICTURE = QByteArrayLiteral("\xff\xd8\xff\xe0 a picture");

const QString STREAK_TITLE = QStringLiteral("Don't lose your streak!");
const QStringList RETURN_TITLES = {QStringLiteral("We miss you 💔"),
                                   QStringLiteral("Oh no, your brain has a fever!!!"),
                                   QStringLiteral("It's not you, it's me")};

// DAY counts days from 1 January 1970, so Day(0, 21) is 21:00 on the testbed's day and Day(1, 13)
// is 13:00 on the next.
QDateTime Day(int daysAfterToday, int hour) {
    return QDateTime(QDate(1970, 1, 1).addDays(AppTestbed::DAY + daysAfterToday), QTime(hour, 0));
}

// The catalogue's answer for one playlist.
QByteArray PlaylistAnswer(const QString& id) {
    // One arg call fills every %1, so the id reappears in the name, the description and the
    // artwork address: pl.tomorrow gives "Night pl.tomorrow" and "About pl.tomorrow", which the
    // tests look for. The {w} and {h} stay in the answer as they are.
    return QStringLiteral(R"({"data":[{"id":"%1","attributes":{"name":"Night %1","description":{"short":)"
                          R"("About %1"},"artwork":{"url":"https://art/%1/{w}x{h}.jpg"}},)"
                          R"("relationships":{"tracks":{"data":[{"id":"t1","attributes":{"name":"Song",)"
                          R"("artistName":"Ana","artwork":{"url":"https://art/{w}x{h}.jpg"},)"
                          R"("previews":[{"url":"https://preview/1.wav"}]}}]}}}]})")
        .arg(id)
        .toUtf8();
}

// The atomic writer on a disk that fills up after `room` bytes.
class FillingWriter : public Saves::AtomicFileWriter {
public:
    // Bytes still free: negative means no limit, 0 a full disk. Tests can set it while the app
    // runs, since the app is given this same object.
    qint64 room = -1;

protected:
    // Writes at most room bytes and counts them off. With room at 4 and 14 bytes to write, the
    // first call writes no more than 4; once those are used up, the next call fails the way a
    // POSIX write does, with -1 and errno set.
    qint64 WriteSome(int descriptor, const char* data, qint64 size) override {
        if (room < 0) return AtomicFileWriter::WriteSome(descriptor, data, size);
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        const qint64 written = AtomicFileWriter::WriteSome(descriptor, data, std::min(size, room));
        // A failed write, reported as a negative count, must not be subtracted: that would make
        // room larger.
        if (written > 0) room -= written;
        return written;
    }
};

}  // namespace

class NotificationManagerTest : public ::testing::Test {
protected:
    // Starts the app at `time` on the testbed's day, with the menu and its featured view.
    void Start(QTime time = QTime(10, 0),
               const std::function<void(AppTestbed&, app::CoreServices&)>& configure = {}) {
        // One runtime at a time: the earlier case's goes first.
        bed.reset();
        // The callback fills in the services before any frame runs, so the clock, the featured ids
        // and the transport are in place for the first one.
        bed = std::make_unique<AppTestbed>([&](AppTestbed& testbed, app::CoreServices& services) {
            engine::Clock::Set(Day(0, 0).date(), time);
            services.home.featuredPlaylistIds = {TODAY_ID, TOMORROW_ID};
            services.pictureWriter = writer;
            testbed.transport.AnswerWith(
                [this](const platform::WebRequest& request) { return Answer(request); });
            // Comes last so that a test can override what was set above, such as the featured ids
            // or the transport's answers.
            if (configure) configure(testbed, services);
        });
        // The featured notification takes several steps to appear: the menu loads, the playlist is
        // asked for, its picture is downloaded and written, and only then is the notification
        // sent.
        bed->Frames(6);
    }
    // Plays both the catalogue and the picture host. Requests for a decoded image succeed
    // regardless of pictureWorks, so switching it off fails only the download of raw bytes that
    // the notification uses.
    platform::WebResponse Answer(const platform::WebRequest& request) {
        if (request.url.host() == QStringLiteral("art")) {
            if (request.download == platform::WebRequest::Download::Image) {
                platform::WebResponse response = mocks::FakeTransport::Ok();
                response.image = QImage(8, 8, QImage::Format_RGB32);
                response.image.fill(Qt::darkCyan);
                return response;
            }
            return pictureWorks ? mocks::FakeTransport::Ok(PICTURE) : mocks::FakeTransport::HttpError(404);
        }
        const QString id = request.url.path().section(u'/', -1);
        if (id == TODAY_ID || id == TOMORROW_ID) return mocks::FakeTransport::Ok(PlaylistAnswer(id));
        return mocks::FakeTransport::Unreachable();
    }
    mocks::RecordingNotifications& Notifications() { return bed->notifications; }
    // Dereferences the search result directly, so it may be called only after Start has brought
    // the manager up.
    NotificationManager& Manager() { return *bed->runtime.Scenes().FindObjectOfType<NotificationManager>(); }
    // Edits the loaded data in place, without the store's update methods, so a test can give the
    // streak any length. A previous day of today means the win is in; yesterday means the streak
    // is alive but today is still open.
    void SetPlayer(int streak, bool wonToday) {
        Saves::PlayerData& player = bed->stores.player.Get();
        player.StreakCurrent = streak;
        player.StreakPreviousDay =
            wonToday ? Saves::LocalDateTime::Today() : Saves::LocalDateTime::Yesterday();
    }
    void Leave() {
        bed->runtime.SetApplicationFocus(false);
        bed->Frames(1);
    }
    void Return() {
        bed->runtime.SetApplicationFocus(true);
        bed->Frames(2);
    }
    std::vector<Notification> Scheduled(const QString& title) const {
        std::vector<Notification> found;
        for (const Notification& notification : bed->notifications.Scheduled())
            if (notification.title == title) found.push_back(notification);
        return found;
    }
    QStringList ScheduledTitles() const {
        QStringList titles;
        for (const Notification& notification : bed->notifications.Scheduled()) titles << notification.title;
        return titles;
    }
    // Each request of tomorrow's featured playlist ends in one (the cache may answer it).
    int FeaturedSent() const {
        // Counts the sent history, not the schedule, so a notification cancelled later still
        // counts; that is how the tests tell how often the playlist was asked for.
        return static_cast<int>(std::count_if(
            bed->notifications.sent.begin(), bed->notifications.sent.end(), [](const auto& sent) {
                return sent.notification.title == QStringLiteral("Play Night pl.tomorrow for free!");
            }));
    }
    QString PicturePath() const { return bed->dir.path() + NotificationManager::PICTURE_FILE; }

    std::unique_ptr<AppTestbed> bed;
    std::shared_ptr<FillingWriter> writer = std::make_shared<FillingWriter>();
    bool pictureWorks = true;
};

TEST_F(NotificationManagerTest, Start_RegistersTheGroupAndTheChannelFromItsConfiguration) {
    struct Case {
        const char* name = nullptr;
        // Missing and empty are different inputs here, though both are expected to register no
        // pattern.
        std::optional<std::vector<int>> pattern;
        std::optional<std::vector<qint64>> registered;
    };
    const Case cases[] = {
        {"a pattern, widened in order", std::vector<int>{0, 250, 150}, std::vector<qint64>{0, 250, 150}},
        {"an empty pattern is none", std::vector<int>{}, std::nullopt},
        {"no pattern", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both structs are filled by position and order their flags differently: the single false
        // is second of four here and third in the expected channel. Popup is expected to arrive as
        // high importance.
        Start(QTime(10, 0), [&](AppTestbed&, app::CoreServices& services) {
            services.notificationChannel = {QStringLiteral("daily"),
                                            QStringLiteral("Daily"),
                                            QStringLiteral("About the day"),
                                            true,
                                            false,
                                            true,
                                            true,
                                            engagement::NotificationStyle::Popup,
                                            engagement::PrivacyMode::Secret,
                                            c.pattern};
        });
        ASSERT_EQ(Notifications().groups.size(), 1U);
        EXPECT_EQ(Notifications().groups[0].id, QStringLiteral("TUNEFOX"));
        EXPECT_EQ(Notifications().groups[0].name, QStringLiteral("Tunefox notifications"));
        EXPECT_TRUE(Notifications().groups[0].description.isEmpty());
        platform::NotificationChannel expected{QStringLiteral("daily"),
                                               QStringLiteral("Daily"),
                                               QStringLiteral("About the day"),
                                               QStringLiteral("TUNEFOX"),
                                               platform::NotificationImportance::High,
                                               true,
                                               true,
                                               false,
                                               true,
                                               c.registered,
                                               platform::LockScreenVisibility::Secret};
        ASSERT_EQ(Notifications().channels.size(), 1U);
        EXPECT_EQ(Notifications().channels[0], expected);
        EXPECT_EQ(Notifications().permissionRequests, 1);
    }
}

TEST_F(NotificationManagerTest, ThePermission_IsLoggedOnceItsRequestHasAnswered) {
    testsupport::LogCapture log;
    // Set before the first frame, because the request goes out while the app starts.
    Start(QTime(10, 0), [](AppTestbed& testbed, app::CoreServices&) {
        testbed.notifications.holding = true;
        testbed.notifications.answer = platform::NotificationPermission::NotificationsBlocked;
    });
    bed->Frames(5);
    for (const auto& line : log.Lines())
        EXPECT_FALSE(line.text.startsWith(QStringLiteral("Notification Permission Status")))
            << line.text.toStdString();
    Notifications().Answer();
    bed->Frames(1);
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, QStringLiteral("Notification Permission Status: NotificationsBlocked")));
}

TEST_F(NotificationManagerTest, TheBundledChannel_Reads) {
    const engagement::GameNotificationChannel channel = engagement::GameNotificationChannel::Bundled();
    EXPECT_FALSE(channel.Id.isEmpty());
    EXPECT_FALSE(channel.Name.isEmpty());
}

// The streak reminder is for 21:00, today without a win and tomorrow with one. It is left out for
// a streak of 0 and when that time is not later than now, so leaving at 21:00 exactly gives none.
// The three return reminders do not depend on the streak and are expected in every case.
TEST_F(NotificationManagerTest, Leaving_SetsTheStreakReminderForTheEvening_AndTheThreeReturnReminders) {
    struct Case {
        const char* name = nullptr;
        QTime leaving;
        int streak = 0;
        bool wonToday = false;
        std::optional<QDateTime> streakReminder;
    };
    const Case cases[] = {
        {"10:00, a streak of 4, no win today: tonight", QTime(10, 0), 4, false, Day(0, 21)},
        {"10:00, a streak of 4, a win today: tomorrow night", QTime(10, 0), 4, true, Day(1, 21)},
        {"a streak of 0: none", QTime(10, 0), 0, false, std::nullopt},
        {"22:00 without a win today: tonight has passed", QTime(22, 0), 4, false, std::nullopt},
        {"22:00 with a win today: tomorrow night", QTime(22, 0), 4, true, Day(1, 21)},
        {"21:00 exactly: at now is dropped", QTime(21, 0), 4, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.leaving);
        SetPlayer(c.streak, c.wonToday);
        Leave();

        const std::vector<Notification> streak = Scheduled(STREAK_TITLE);
        if (c.streakReminder) {
            ASSERT_EQ(streak.size(), 1U);
            EXPECT_EQ(streak[0].fireTime, *c.streakReminder);
            EXPECT_EQ(streak[0].text,
                      QStringLiteral("Be sure to play today to keep your 4 day streak going!"));
            EXPECT_EQ(streak[0].smallIcon, QStringLiteral("icon_small"));
            EXPECT_FALSE(streak[0].showInForeground);
            EXPECT_TRUE(streak[0].bigPicture.isEmpty());
        } else {
            EXPECT_TRUE(streak.empty());
        }
        const int days[] = {3, 7, 14};
        for (int i = 0; i < 3; ++i) {
            const std::vector<Notification> reminder = Scheduled(RETURN_TITLES[i]);
            ASSERT_EQ(reminder.size(), 1U) << RETURN_TITLES[i].toStdString();
            EXPECT_EQ(reminder[0].fireTime, Day(days[i], 16));
            EXPECT_FALSE(reminder[0].showInForeground);
        }
        EXPECT_EQ(
            Scheduled(RETURN_TITLES[2])[0].text,
            QStringLiteral("Are you and your headphones having a lovers' quarrel? Come on back and make "
                           "sweet music trivia together!"));
        for (const auto& sent : Notifications().sent)
            EXPECT_EQ(sent.channelId, engagement::GameNotificationChannel::Bundled().Id);
    }
}

TEST_F(NotificationManagerTest, LeavingAndReturningSeveralTimes_LeavesOneSetOfReminders) {
    Start();
    SetPlayer(4, false);
    Leave();
    Return();
    Leave();
    // The window left twice without coming back in between (inactive, then hidden).
    Leave();
    // Tomorrow's featured playlist, set by the return, stays.
    QStringList expected = {QStringLiteral("Play Night pl.tomorrow for free!"), STREAK_TITLE};
    expected += RETURN_TITLES;
    // Five entries in the order they were set: the featured one from the return, the streak
    // reminder, then the three return reminders. A second Leave that only added would leave the
    // last four twice.
    EXPECT_EQ(ScheduledTitles(), expected);
}

TEST_F(NotificationManagerTest, AWinAfterLeaving_MovesTheStreakReminder_TheEarlierOneDoesNotFireToo) {
    Start();
    SetPlayer(4, false);
    Leave();
    ASSERT_EQ(Scheduled(STREAK_TITLE).size(), 1U);

    // No Return comes between, so the second Leave itself has to replace the reminder for tonight
    // with the one for tomorrow.
    SetPlayer(5, true);
    Leave();
    const std::vector<Notification> streak = Scheduled(STREAK_TITLE);
    ASSERT_EQ(streak.size(), 1U);
    EXPECT_EQ(streak[0].fireTime, Day(1, 21));
    EXPECT_EQ(streak[0].text, QStringLiteral("Be sure to play today to keep your 5 day streak going!"));
}

TEST_F(NotificationManagerTest, Returning_CancelsEverything_AndSetsTomorrowsFeaturedPlaylist) {
    Start();
    ASSERT_EQ(FeaturedSent(), 1);
    SetPlayer(4, false);
    Leave();
    const int displayed = Notifications().displayedCancels;
    Return();
    EXPECT_EQ(Notifications().displayedCancels, displayed + 1);
    EXPECT_EQ(ScheduledTitles(), QStringList{QStringLiteral("Play Night pl.tomorrow for free!")});

    const Notification featured = Notifications().Scheduled()[0];
    EXPECT_EQ(featured.text, QStringLiteral("About pl.tomorrow"));
    EXPECT_EQ(featured.fireTime, Day(1, 13));
    EXPECT_EQ(featured.bigPicture, PicturePath());
    EXPECT_FALSE(featured.showInForeground);
    QFile picture(PicturePath());
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), PICTURE);
    EXPECT_TRUE(bed->stores.playlists.Get().Contains(TOMORROW_ID));
}

// The start of a featured view asks only if nothing has been asked since the last return, while a
// return asks anew: 1 from the start, 0 from the rebuilt menu and 2 from the returns make 3.
TEST_F(NotificationManagerTest, TwoReturnsAskTwice_TwoStartsOfTheFeaturedViewOnce) {
    Start();
    EXPECT_EQ(FeaturedSent(), 1);

    // A second featured view starts (the menu built again) before any return.
    engine::Scene* menu = bed->runtime.Scenes().FindLoaded(shell::Navigator::MENU_SCENE);
    ASSERT_NE(menu, nullptr);
    bed->runtime.Loop().Start(bed->runtime.Scenes().Unload(menu));
    bed->Frames(2);
    bed->runtime.Loop().Start(bed->runtime.Scenes().Load(shell::Navigator::MENU_SCENE));
    bed->Frames(3);
    // Without a new view in place, the unchanged count below would prove nothing.
    ASSERT_NE(bed->runtime.Scenes().FindObjectOfType<menu::PlaylistFeatured>(), nullptr);
    EXPECT_EQ(FeaturedSent(), 1);

    Return();
    Return();
    EXPECT_EQ(FeaturedSent(), 3);
    EXPECT_EQ(ScheduledTitles(), QStringList{QStringLiteral("Play Night pl.tomorrow for free!")});
}

TEST_F(NotificationManagerTest, AReturnWhileTheFeaturedRequestWaits_SendsOneFeaturedNotification) {
    Start();
    // Held only from here on, so the start's own requests have already been answered and those of
    // both returns wait.
    bed->transport.holding = true;
    Return();
    Return();
    // Lifted before the release, so that requests which follow from the answers, such as a picture
    // after its playlist, are not held in turn.
    bed->transport.holding = false;
    bed->transport.Release();
    bed->Frames(2);
    EXPECT_EQ(ScheduledTitles(), QStringList{QStringLiteral("Play Night pl.tomorrow for free!")});
}

TEST_F(NotificationManagerTest,
       AFailedPictureDownload_IsLoggedAndDropsTheFeaturedNotificationUntilTheNextReturn) {
    pictureWorks = false;
    testsupport::LogCapture log;
    Start();
    EXPECT_TRUE(Notifications().sent.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, QStringLiteral("HTTP 404")));
    // The day counts as scheduled although the download failed, so the direct call below sends
    // nothing even with pictures working again; a return clears the way for a new try.
    EXPECT_TRUE(Manager().DailyScheduled());

    pictureWorks = true;
    Manager().DailyNotification();
    bed->Frames(2);
    EXPECT_TRUE(Notifications().sent.empty());
    Return();
    EXPECT_EQ(ScheduledTitles(), QStringList{QStringLiteral("Play Night pl.tomorrow for free!")});
}

// Only 4 of the 14 bytes fit before the disk is full. The write has to fail without touching the
// file from the start, which is why the last check still finds the whole picture.
TEST_F(NotificationManagerTest, APictureThatCannotBeWrittenWhole_LeavesTheEarlierOneWhole) {
    Start();
    ASSERT_EQ(Notifications().Scheduled().size(), 1U);
    // The next return's download finds the disk full halfway.
    writer->room = 4;
    testsupport::LogCapture log;
    Return();
    EXPECT_TRUE(Notifications().Scheduled().empty());
    EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(), [&](const testsupport::LogLine& line) {
        return line.level == LogLevel::Error &&
               line.text.startsWith(QStringLiteral("Could not write ") + PicturePath());
    }));
    QFile picture(PicturePath());
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), PICTURE);
}

TEST_F(NotificationManagerTest, AFireTimeAtOrBeforeNow_IsDropped) {
    Start(QTime(10, 0));
    struct Case {
        const char* name = nullptr;
        qint64 secondsFromNow = 0;
        bool sent = false;
    };
    const Case cases[] = {{"before", -1, false}, {"at now", 0, false}, {"after", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notification notification;
        // The title is unique to its case, so the count below does not pick up notifications of
        // the other cases.
        notification.title = QString::fromLatin1(c.name);
        notification.fireTime = engine::Clock::Now().addSecs(c.secondsFromNow);
        EXPECT_EQ(Manager().SendNotification(notification).has_value(), c.sent);
        Manager().SendBigPictureNotification(notification, QStringLiteral("https://art/x.jpg"));
        bed->Frames(1);
        // Two for the accepted time: one from the plain send and one from the picture send, which
        // is given the frame above for its download.
        EXPECT_EQ(Scheduled(notification.title).size(), c.sent ? 2U : 0U);
    }
}

TEST_F(NotificationManagerTest, WithoutFeaturedIds_NothingIsAskedAndNoDialogComes) {
    QList<QUrl> asked;
    Start(QTime(10, 0), [&](AppTestbed& testbed, app::CoreServices& services) {
        services.home.featuredPlaylistIds.clear();
        // Replaces the fixture's answers, which works because configure runs after they are set.
        // Any address asked for is recorded and then fails, so an unwanted request would show in
        // the list.
        testbed.transport.AnswerWith([&](const platform::WebRequest& request) {
            asked << request.url;
            return mocks::FakeTransport::Unreachable();
        });
    });
    Return();
    EXPECT_TRUE(asked.isEmpty()) << asked.value(0).toString().toStdString();
    EXPECT_FALSE(bed->context.GetDialogs().IsModalWindowShown());
}

// The desktop notifications on a real session bus (the test runs under dbus-run-session), against a small
// notification server of its own.
#include "platform/notifications_dbus.h"

#include "apptestbed.h"
#include "engagement/notificationmanager.h"
#include "saves/playersave.h"
#include "scopedclock.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// GoogleTest finds this printer through QString's own namespace, the global one, so it has to
// stand outside the anonymous namespace below. With it, a failed comparison shows quoted text
// instead of a list of characters.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The bus name that the server claims and that Service() looks for by default. The two must agree,
// or no notification arrives.
const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");

// What a notification server is given, on a connection of its own.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One Notify call as it came. The picture stays null unless the image-data hint was there and
    // could be decoded, so a test has to check its size before reading pixels.
    struct Received {
        uint id;
        QString app;
        QString icon;
        QString summary;
        QString body;
        QVariantMap hints;
        QImage picture;
    };

    // A named connection is a separate peer on the bus, apart from QDBusConnection::sessionBus().
    // Qt gives back the existing connection for a name already in use, so two servers alive at
    // once would share one.
    NotificationServer() : _bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, NAME)) {}
    // Each test builds a new server, so the bus name is given up here for the next one to claim.
    // disconnectFromBus only forgets the connection's name; the connection itself closes when the
    // last copy, the member _bus, is gone.
    ~NotificationServer() override {
        _bus.unregisterService(SERVICE);
        QDBusConnection::disconnectFromBus(NAME);
    }
    // The object is exported before the name is claimed: a client that sees the name can call it
    // at once. Claiming fails when another process owns the name, as a desktop's own server would
    // on the user's bus.
    bool Register() {
        return _bus.isConnected() &&
               _bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                   QDBusConnection::ExportAllSlots) &&
               _bus.registerService(SERVICE);
    }

    // Both lists keep the order in which the calls came, and the tests index into them. A repeated
    // Notify adds an entry even if it asks to replace an older one.
    std::vector<Received> received;
    QList<uint> closed;

public slots:
    // The slots are exported under the interface named in Q_CLASSINFO, so their names and argument
    // types are what a client's call is matched against. Markup in the body is not among the
    // capabilities.
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-images")}; }
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the protocol's signature.
    uint Notify(const QString& app, uint /*replaces*/, const QString& icon, const QString& summary,
                const QString& body, const QStringList& /*actions*/, const QVariantMap& hints,
                int /*timeout*/) {
        // The counter is raised first, so ids start at 1; the protocol does not allow 0 as an id.
        Received one{++_lastId, app, icon, summary, body, hints, {}};
        if (hints.contains(QStringLiteral("image-data"))) {
            // A structure inside a variant reaches Qt still packed, as a QDBusArgument, and has to
            // be unpacked by hand.
            const auto argument = hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
            int width = 0;
            int height = 0;
            int rowstride = 0;
            bool alpha = false;
            int bits = 0;
            int channels = 0;
            QByteArray data;
            argument.beginStructure();
            // The fields are read in the order and with the types of the protocol's image
            // structure; swapping two of them would misread the rest.
            argument >> width >> height >> rowstride >> alpha >> bits >> channels >> data;
            argument.endStructure();
            // Only 8-bit RGB or RGBA with enough bytes for its rows is taken. A 16 by 8 RGB
            // picture with a rowstride of 48 needs 384 bytes. The product is computed as qsizetype
            // so that it is not limited to int.
            if (bits == 8 && channels == (alpha ? 4 : 3) && data.size() >= qsizetype{rowstride} * height) {
                // This QImage constructor only borrows the bytes, and data dies with this block,
                // so copy() makes the picture own its pixels.
                one.picture = QImage(reinterpret_cast<const uchar*>(data.constData()), width, height,
                                     rowstride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                                  .copy();
            }
        }
        received.push_back(std::move(one));
        return _lastId;
    }
    // Only notes the id. The entry in received stays, so a test can compare the two lists.
    void CloseNotification(uint id) { closed.append(id); }

private:
    static inline const QString NAME = QStringLiteral("test-notification-server");
    QDBusConnection _bus;
    uint _lastId = 0;
};

// Red on the left half, blue on the right, as a JPEG.
QByteArray Picture() {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x) image.setPixelColor(x, y, Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// JPEG is lossy, so pure red and blue do not come back exactly; the wide limits allow for that.
bool Reddish(QColor colour) {
    return colour.red() > 200 && colour.blue() < 60;
}
bool Bluish(QColor colour) {
    return colour.blue() > 200 && colour.red() < 60;
}

// Local time, counted from the testbed's day: Day(0, 10) is 10:00 on that day and Day(1, 13) is
// 13:00 on the next.
QDateTime Day(int daysAfterToday, int hour, int minute = 0) {
    return QDateTime(QDate(1970, 1, 1).addDays(testsupport::AppTestbed::DAY + daysAfterToday),
                     QTime(hour, minute));
}

}  // namespace

class DBusNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        ASSERT_TRUE(server.Register());
    }
    // The wait of 10 ms is shorter than the 40 ms in which ArrivesAt looks for early arrivals. The
    // foreground callback reads the fixture's member at each call, so a test can change it later,
    // and the service must not outlive the fixture.
    std::unique_ptr<platform::NotificationService> Service(QString name = SERVICE) {
        platform::DBusNotificationOptions options;
        options.service = std::move(name);
        options.maxWaitMs = 10;
        options.inForeground = [this] { return inForeground; };
        return platform::CreateDBusNotificationService(options);
    }
    static bool Allowed(platform::NotificationService& service) {
        // The answer comes over the bus, so the status is pending right after the request, and
        // qWaitFor has to run the event loop. Waiting ends at either answer; a blocked service
        // gives false without using up the 5 seconds.
        service.RequestPermission();
        EXPECT_EQ(service.PermissionStatus(), platform::NotificationPermission::RequestPending);
        return QTest::qWaitFor(
                   [&] {
                       return service.PermissionStatus() != platform::NotificationPermission::RequestPending;
                   },
                   5000) &&
               service.PermissionStatus() == platform::NotificationPermission::Allowed;
    }
    // Moves the clock to `time` and waits until the server has `count` notifications; false if it never does.
    bool ArrivesAt(const QDateTime& time, size_t count) {
        // One minute before the time nothing new may have come. For Day(1, 13) and a count of 1,
        // the list must still be empty at 12:59 and hold exactly one entry at 13:00. The count
        // must therefore be one more than what has arrived so far.
        engine::Clock::Set(time.addSecs(-60));
        QTest::qWait(40);
        if (server.received.size() >= count) return false;
        engine::Clock::Set(time);
        return QTest::qWaitFor([&] { return server.received.size() >= count; }, 5000) &&
               server.received.size() == count;
    }

    NotificationServer server;
    bool inForeground = false;
};

TEST_F(DBusNotificationsTest, AServerOnTheBus_AllowsThem_NoneThereBlocksThem) {
    const auto service = Service();
    EXPECT_TRUE(Allowed(*service));
    const auto nobody = Service(QStringLiteral("org.example.NoNotificationsHere"));
    // Allowed() is not used here, since it returns false for a timeout as well as for a refusal;
    // this waits for the blocked status itself.
    nobody->RequestPermission();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return nobody->PermissionStatus() == platform::NotificationPermission::NotificationsBlocked; },
        5000));
}

TEST_F(DBusNotificationsTest, ANotification_ArrivesAtItsTime_WithTitleBodyAndPicture) {
    // Declared before the service, so it is destroyed after it, and set before anything is
    // scheduled, so the times below lie ahead.
    testsupport::ScopedClock clock(Day(0, 10));
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("image.jpg"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Picture());
    // Closing flushes the bytes to disk before the service is given the path.
    file.close();
    const auto service = Service();
    ASSERT_TRUE(Allowed(*service));
    service->RegisterChannel(
        {QStringLiteral("daily"), QStringLiteral("Daily"), {}, QStringLiteral("TUNEFOX")});

    service->SendNotification({QStringLiteral("Play Night for free!"), QStringLiteral("Late songs & more"),
                               QStringLiteral("icon_small"), Day(1, 13), false, picture},
                              QStringLiteral("daily"));
    // Due at 12:00, an hour before the first one. If the cancelling failed, it would be there at
    // 12:59 and ArrivesAt would return false.
    const int dropped = service->SendNotification(
        {QStringLiteral("Dropped"), QStringLiteral("never"), {}, Day(1, 12), false, {}},
        QStringLiteral("daily"));
    service->CancelScheduled(dropped);
    ASSERT_TRUE(ArrivesAt(Day(1, 13), 1));

    // The reference holds only until the next notification: received is a vector and may move its
    // elements when it grows.
    const NotificationServer::Received& featured = server.received[0];
    EXPECT_EQ(featured.app, QStringLiteral("Tunefox"));
    // The icon is the application's own, not the "icon_small" that was passed in.
    EXPECT_EQ(featured.icon, QStringLiteral("app.tunefox.Tunefox"));
    EXPECT_EQ(featured.summary, QStringLiteral("Play Night for free!"));
    // As the server does not offer body markup, the ampersand has to arrive as a plain character.
    EXPECT_EQ(featured.body, QStringLiteral("Late songs & more"));
    EXPECT_EQ(featured.hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("app.tunefox.Tunefox"));
    ASSERT_EQ(featured.picture.size(), QSize(16, 8));
    EXPECT_TRUE(Reddish(featured.picture.pixelColor(1, 4)));
    EXPECT_TRUE(Bluish(featured.picture.pixelColor(14, 4)));

    // In front of the player, one marked not to show over the app is not shown.
    inForeground = true;
    service->SendNotification({QStringLiteral("Hidden"), {}, {}, Day(1, 14), false, {}},
                              QStringLiteral("daily"));
    service->SendNotification({QStringLiteral("Shown"), {}, {}, Day(1, 14), true, {}},
                              QStringLiteral("daily"));
    // Both are due at the same minute. Had the hidden one been sent as well, either the count or
    // the summary at index 1 would be wrong.
    ASSERT_TRUE(ArrivesAt(Day(1, 14), 2));
    EXPECT_EQ(server.received[1].summary, QStringLiteral("Shown"));
    EXPECT_FALSE(server.received[1].hints.contains(QStringLiteral("image-data")));

    service->SendNotification({QStringLiteral("Cancelled"), {}, {}, Day(1, 15), true, {}},
                              QStringLiteral("daily"));
    service->CancelAllScheduled();
    // The clock jumps past 15:00. That nothing comes can only be shown by waiting a fixed time,
    // here ten times the service's longest wait.
    engine::Clock::Set(Day(1, 16));
    QTest::qWait(100);
    EXPECT_EQ(server.received.size(), 2U);

    service->CancelAllDisplayed();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.closed.size() == 2; }, 5000));
    // The ids closed are those the server returned from Notify, in the order of arrival.
    EXPECT_EQ(server.closed, (QList<uint>{server.received[0].id, server.received[1].id}));
}

// A new player who won today leaves the app at 10:00 and waits: tomorrow's featured playlist, the streak
// reminder and the return reminders arrive on the desktop, each at its time.
TEST_F(DBusNotificationsTest, ANewWinnerWhoLeaves_SeesTheRemindersArriveAtTheirTimes) {
    // The testbed gets a bare pointer to the service, and its transport answers with a reference
    // to the picture, so both are declared before it and outlive it.
    const auto service = Service();
    const QByteArray picture = Picture();
    testsupport::AppTestbed bed([&](testsupport::AppTestbed& testbed, app::CoreServices& services) {
        services.home.featuredPlaylistIds = {QStringLiteral("pl.today"), QStringLiteral("pl.tomorrow")};
        testbed.notifications.forwardTo = service.get();
        // Requests to the host "art" get the JPEG. Any other gets a playlist whose id is the last
        // part of the path; arg() puts it in both places marked %1, while {w} and {h} stay for the
        // app to fill in.
        testbed.transport.AnswerWith([&](const platform::WebRequest& request) {
            if (request.url.host() == QStringLiteral("art")) return mocks::FakeTransport::Ok(picture);
            const QString id = request.url.path().section(u'/', -1);
            return mocks::FakeTransport::Ok(
                QStringLiteral(R"({"data":[{"id":"%1","attributes":{"name":"Night","description":{"short":)"
                               R"("Songs after dark"},"artwork":{"url":"https://art/%1/{w}x{h}.jpg"}},)"
                               R"("relationships":{"tracks":{"data":[]}}}]})")
                    .arg(id)
                    .toUtf8());
        });
    });
    bed.Frames(6);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return service->PermissionStatus() == platform::NotificationPermission::Allowed; }, 5000));
    Saves::PlayerData& player = bed.stores.player.Get();
    // One win, today: the reminder for tomorrow evening then speaks of a "1 day streak". The save
    // is changed before the app loses focus.
    player.StreakCurrent = 1;
    player.StreakPreviousDay = Saves::LocalDateTime::Today();
    bed.runtime.SetApplicationFocus(false);
    bed.Frames(1);

    ASSERT_TRUE(ArrivesAt(Day(1, 13), 1));
    EXPECT_EQ(server.received[0].summary, QStringLiteral("Play Night for free!"));
    EXPECT_EQ(server.received[0].body, QStringLiteral("Songs after dark"));
    EXPECT_EQ(server.received[0].picture.size(), QSize(16, 8));
    ASSERT_TRUE(ArrivesAt(Day(1, 21), 2));
    EXPECT_EQ(server.received[1].summary, QStringLiteral("Don't lose your streak!"));
    EXPECT_EQ(server.received[1].body,
              QStringLiteral("Be sure to play today to keep your 1 day streak going!"));
    const std::pair<int, QString> returns[] = {{3, QStringLiteral("We miss you 💔")},
                                               {7, QStringLiteral("Oh no, your brain has a fever!!!")},
                                               {14, QStringLiteral("It's not you, it's me")}};
    size_t count = 2;
    // Two notifications have come already, so these are the third, fourth and fifth. The days must
    // rise, because ArrivesAt moves the clock on each time.
    for (const auto& [days, title] : returns) {
        ASSERT_TRUE(ArrivesAt(Day(days, 16), ++count)) << title.toStdString();
        EXPECT_EQ(server.received.back().summary, title);
    }
}

#include "notifications_dbus_test.moc"

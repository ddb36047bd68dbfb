/*
 * Runs the built application as a child process and judges it from outside, by its exit code, its
 * printed text and the files it leaves behind. A test takes the environment from LocalOnly,
 * adjusts its own copy, and hands it with the arguments to Start, which blocks until the run ends
 * and returns an Outcome. The second-instance test also drives a QProcess directly, because there
 * two runs have to overlap. Tests that pass a data folder make it inside their own QTemporaryDir,
 * so they share no saves and can run in any order.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// The app binary as a user starts it.
namespace {
struct Outcome {
    int exitCode = -1;
    QString output;
};

// The app as these tests start it: its probe and catalogue stay on this machine.
QProcessEnvironment LocalOnly() {
    // Starts from the caller's environment, so library paths and the like still reach the app;
    // insert then replaces any value already set there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TUNEFOX_PROBE_HOST"), QStringLiteral("127.0.0.1"));
    environment.insert(QStringLiteral("TUNEFOX_PROBE_PORT"), QStringLiteral("9"));
    environment.insert(QStringLiteral("TUNEFOX_CATALOGUE_BASE_URL"),
                       QStringLiteral("http://127.0.0.1:9/v1/catalog/"));
    return environment;
}

// Output holds all of standard output followed by all of standard error, so its order is not the
// order of printing. A crash is reported as -1, which keeps it apart from a normal exit with code
// 0.
Outcome Start(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(TUNEFOX_APP_PATH), arguments);
    app.waitForFinished(60000);
    return {app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1,
            QString::fromLocal8Bit(app.readAllStandardOutput() + app.readAllStandardError())};
}
}  // namespace

TEST(CommandLine, HelpAndVersion_AnswerWithoutADisplay) {
    QProcessEnvironment environment = LocalOnly();
    // Removed rather than emptied, so the answer cannot depend on a display the test machine
    // happens to have.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    const Outcome help = Start({QStringLiteral("--help")}, environment);
    EXPECT_EQ(help.exitCode, 0) << help.output.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("Usage: tunefox"))) << help.output.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("--data-dir <path>"))) << help.output.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("--measure-startup"))) << help.output.toStdString();

    const Outcome version = Start({QStringLiteral("--version")}, environment);
    EXPECT_EQ(version.exitCode, 0) << version.output.toStdString();
    // Works with startsWith because Start puts standard output first: messages on standard error
    // cannot come before the version text.
    EXPECT_TRUE(version.output.startsWith(QStringLiteral("Tunefox "))) << version.output.toStdString();
}

TEST(CommandLine, DataDir_IsWhereTheSavesGo) {
    QTemporaryDir dir;
    // Only the path is made here, not the folder, so finding a file in it later shows that the app
    // created the folder itself.
    const QString data = dir.filePath(QStringLiteral("saves"));
    QProcessEnvironment environment = LocalOnly();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A second path that nobody creates: if the run put data under the default location despite
    // --data-dir, this folder would appear and the check below would fail.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("elsewhere")));
    const Outcome run = Start({QStringLiteral("--data-dir"), data, QStringLiteral("--screenshot"),
                               dir.filePath(QStringLiteral("shot.png"))},
                              environment);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The playlist cache seeds itself into the data folder on the first start.
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Playlists.json")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("shot.png"))));
}

TEST(CommandLine, MeasureStartup_PrintsItsLine_OnceTheHomeListIsDrawn_AndQuits) {
    // Something listens where the probe looks, so that the app boots into the home list.
    QTcpServer probe;
    // With no port given, the system picks a free one, so serverPort() is meaningful only after
    // this call succeeds.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    QTemporaryDir dir;
    QProcessEnvironment environment = LocalOnly();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TUNEFOX_PROBE_PORT"), QString::number(probe.serverPort()));
    const Outcome run =
        Start({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--measure-startup")}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Multiline mode lets ^ and $ match at each line, since other output may surround this one.
    // "startup: first home frame 412 ms after process start, peak RSS 98.5 MB" matches, while "98
    // MB" would not, as one decimal is required.
    static const QRegularExpression line(
        QStringLiteral("^startup: first home frame \\d+ ms after process start, peak RSS \\d+\\.\\d MB$"),
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(line.match(run.output).hasMatch()) << run.output.toStdString();
}

TEST(CommandLine, ASecondInstanceOnTheSameDataFolder_SaysItIsInUse_AndWritesNothing) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("saves"));
    QProcessEnvironment environment = LocalOnly();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // Not run through Start, which would return only after this instance had ended and released
    // the folder.
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(TUNEFOX_APP_PATH),
                {QStringLiteral("--data-dir"), data, QStringLiteral("--screenshot"),
                 dir.filePath(QStringLiteral("a.png"))});
    // Running once its cache is seeded: from then on it holds the folder.
    for (int i = 0; i < 300 && !QFileInfo::exists(data + QStringLiteral("/Playlists.json")); ++i)
        QThread::msleep(20);
    // The loop above gives up after 300 waits of 20 ms, about 6 seconds; without the file there is
    // no sign that the first instance holds the folder, so the test stops.
    ASSERT_TRUE(QFileInfo::exists(data + QStringLiteral("/Playlists.json")));
    // Deleted while the first instance runs, so that the file's return would reveal a write by the
    // second.
    QFile::remove(data + QStringLiteral("/Playlists.json"));

    const Outcome second = Start({QStringLiteral("--data-dir"), data, QStringLiteral("--screenshot"),
                                  dir.filePath(QStringLiteral("b.png"))},
                                 environment);
    // The exit code checked at the end is valid only once the process has finished.
    first.waitForFinished(60000);
    EXPECT_EQ(second.exitCode, 0) << second.output.toStdString();
    EXPECT_TRUE(second.output.contains(QStringLiteral("already running"))) << second.output.toStdString();
    // The second one did not seed (write) the cache the first one holds.
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/Playlists.json")));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST(CommandLine, DeveloperCommands_DeleteTheirSaves_WithoutAWindow) {
    QTemporaryDir dir;
    for (const char* name :
         {"/Records.json", "/Favourites.json", "/Player.json", "/DailyProgress.json", "/Playlists.json"}) {
        // Each file is closed and flushed when it leaves scope at the end of its pass, so all five
        // are on disk before the app starts.
        QFile file(dir.path() + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    QProcessEnvironment environment = LocalOnly();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    const Outcome run =
        Start({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--delete-favourites")}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/Favourites.json")));
    // The narrow command must leave the other saves alone; two of the remaining four stand for
    // them here.
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/Records.json")));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/Playlists.json")));

    // Everything, the playlist cache too: its links may point at a catalogue that is no longer there.
    EXPECT_EQ(Start({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--delete-all")}, environment)
                  .exitCode,
              0);
    // Favourites.json is not in this list because the previous run already deleted it.
    for (const char* name : {"/Records.json", "/Player.json", "/DailyProgress.json", "/Playlists.json"})
        EXPECT_FALSE(QFileInfo::exists(dir.path() + QString::fromLatin1(name))) << name;
}

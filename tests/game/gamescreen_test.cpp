#include "app/corescreen.h"
#include "apptestbed.h"
#include "common/utilities.h"
#include "game/playarea.h"
#include "logcapture.h"
#include "scopedtimezone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

using game::GameController;
using MusicData::PlaylistPtr;
using MusicData::Track;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

Track MakeTrack(int i, QStringList artists = {}) {
    Track track;
    track.id = QStringLiteral("t%1").arg(i);
    track.name = QStringLiteral("Song %1").arg(i);
    track.artists = artists.isEmpty() ? QStringList{QStringLiteral("Artist %1").arg(i)} : artists;
    track.image = QStringLiteral("https://art/%1.jpg").arg(i);
    track.preview_url = QStringLiteral("https://preview/%1.wav").arg(i);
    track.external_url = QStringLiteral("https://music/%1").arg(i);
    return track;
}

PlaylistPtr MakePlaylist(const QString& id, int count) {
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = id;
    playlist->name = QStringLiteral("Indie Mix");
    QList<Track> tracks;
    for (int i = 0; i < count; ++i) tracks.append(MakeTrack(i));
    playlist->tracks = tracks;
    return playlist;
}

}  // namespace

class GameScreenTest : public ::testing::Test, protected testsupport::AppTestbed {
protected:
    app::GameScreen* Screen() { return runtime.Scenes().FindObjectOfType<app::GameScreen>(); }
    GameController& Controller() { return *Screen()->controller; }

    // Opens the game of `playlist` (stored in the cache first) and waits until it is playable.
    void Open(const PlaylistPtr& playlist) {
        stores.playlists.Update(playlist->id, playlist);
        Navigator().LoadGame(playlist);
        for (int i = 0; i < 20 && !(Screen() && Controller().GameData()); ++i) Frames(1);
        ASSERT_NE(Screen(), nullptr);
        ASSERT_TRUE(Controller().GameData()) << "the game never finished loading";
    }
    Track Answer() { return *Screen()->streamer->SelectedTrack(); }
    // Types `text` and picks the suggestion showing `row`, as the player does.
    void Pick(const QString& text, const QString& row) {
        game::SongSearch* search = Screen()->songSearch;
        engine::ui::InputField* field = search->property("inputField").value<engine::ui::InputField*>();
        field->SetText(text);
        for (game::Suggestion* suggestion : search->CurrentSuggestions()) {
            if (suggestion->GetText() == row) {
                suggestion->GetButton()->click();
                return;
            }
        }
        FAIL() << "no suggestion " << row.toStdString() << " for " << text.toStdString();
    }
    void Submit() { Screen()->songSearch->property("submitButton").value<engine::ui::Button*>()->click(); }
    void Skip() { Controller().property("skipButton").value<engine::ui::Button*>()->click(); }
    const mocks::RecordingAnalyticsService::Event& Last(const QString& event) const {
        return *std::find_if(events.events.rbegin(), events.events.rend(),
                             [&](const auto& e) { return e.name == event; });
    }
};

TEST_F(GameScreenTest, SixSkips_LoseOnce_WithOutcomeSix) {
    const PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.skips"), 40);
    Open(playlist);
    EXPECT_EQ(audio->calls, (QStringList{"stop", "setup"}));
    for (int i = 0; i < 6; ++i) {
        Skip();
        if (i < 5) {
            EXPECT_EQ(Screen()->streamer->CurrentDuration(), durations[i + 1]) << i;
        }
    }
    EXPECT_TRUE(Controller().IsOver());
    EXPECT_EQ(Controller().CurrentGuess(), 6);
    for (QObject* row : Controller().GuessRows()->Objects())
        EXPECT_EQ(row->property("text").value<engine::ui::Label*>()->GetText(), QStringLiteral("Skipped"));
    EXPECT_EQ(stores.records.GetRecord(playlist->id).Results, (std::array<int, 7>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(stores.dailyProgress.Get().RecordData.Results[6], 1);
    EXPECT_EQ(stores.player.Get().GamesFinished, 1);
    EXPECT_EQ(Count(QStringLiteral("playlistComplete")), 1);
    const auto& complete = Last(QStringLiteral("playlistComplete"));
    EXPECT_EQ(complete.parameters.value(QStringLiteral("won")), platform::AnalyticsValue(false));
    EXPECT_EQ(complete.parameters.value(QStringLiteral("guesses")), platform::AnalyticsValue(6));
    // The whole preview plays at the end.
    EXPECT_EQ(audio->calls.last(), QStringLiteral("resume"));
    EXPECT_EQ(Screen()->streamer->CurrentDuration(), GameController::MAX_DURATION);
    EXPECT_EQ(
        Screen()->results->ShareText(),
        QStringLiteral(
            "Indie Mix\n\u2B1B\u2B1B\u2B1B\u2B1B\u2B1B\u2B1B\nPlay Tunefox now: https://tunefox.app/play"));
}

TEST_F(GameScreenTest, FirstGuessWin_NoRow_StreakFromTheStartDate_AndReopeningCountsNothingAgain) {
    const PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.win"), 40);
    Open(playlist);
    const Track answer = Answer();
    Pick(answer.name, answer.ToString());
    EXPECT_EQ(Screen()->songSearch->property("inputField").value<engine::ui::InputField*>()->GetText(),
              answer.ToString());
    Submit();
    ASSERT_TRUE(Controller().IsOver());
    EXPECT_EQ(Controller().CurrentGuess(), 0);
    EXPECT_FALSE(Controller()
                     .GuessRows()
                     ->At(0)
                     ->property("text")
                     .value<engine::ui::Label*>()
                     ->GetElement()
                     ->IsActiveSelf());
    EXPECT_EQ(stores.records.GetRecord(playlist->id).Results[0], 1);
    EXPECT_EQ(stores.player.Get().StreakCurrent, 1);
    EXPECT_EQ(Screen()->results->property("resultsText").value<engine::ui::Label*>()->GetText(),
              QStringLiteral("Well Done!"));
    EXPECT_EQ(Screen()->results->ShareText(),
              QStringLiteral(
                  "Indie Mix\n\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\nPlay Tunefox "
                  "now: https://tunefox.app/play"));

    // Back to the menu and in again: the results at once, the whole preview playing, nothing counted twice.
    Controller().ReturnToMenu();
    Frames(5);
    audio->calls.clear();
    Open(playlist);
    EXPECT_TRUE(Controller().IsOver());
    EXPECT_EQ(audio->calls, (QStringList{"stop", "setup", "resume"}));
    EXPECT_EQ(Count(QStringLiteral("playlistStarted")), 2);
    EXPECT_EQ(Count(QStringLiteral("playlistComplete")), 1);
    EXPECT_EQ(stores.records.GetRecord(playlist->id).Results[0], 1);
    EXPECT_EQ(stores.player.Get().GamesFinished, 1);
}

TEST_F(GameScreenTest, MissesAreRestored_AndARestartIsCountedAgain) {
    const PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.restart"), 40);
    Open(playlist);
    const Track answer = Answer();
    const Track other = answer.id == QStringLiteral("t1") ? playlist->tracks->at(2) : playlist->tracks->at(1);
    Skip();
    Pick(other.name, other.ToString());
    Submit();
    EXPECT_EQ(Controller().CurrentGuess(), 2);
    Controller().ReturnToMenu();
    Frames(5);

    Open(playlist);
    EXPECT_EQ(Controller().CurrentGuess(), 2);
    auto rowText = [this](int i) {
        return Controller().GuessRows()->At(i)->property("text").value<engine::ui::Label*>()->GetText();
    };
    EXPECT_EQ(rowText(0), QStringLiteral("Skipped"));
    EXPECT_EQ(rowText(1), other.ToString());
    EXPECT_EQ(Screen()->streamer->CurrentDuration(), durations[2]);
    Pick(answer.name, answer.ToString());
    Submit();
    EXPECT_EQ(stores.records.GetRecord(playlist->id).Results[2], 1);

    // Play again: a new game of the same playlist on the same day, counted when it ends.
    Controller().property("playAgainButton").value<engine::ui::Button*>()->click();
    Frames(5);
    ASSERT_TRUE(Controller().GameData());
    EXPECT_EQ(Controller().GameData()->Plays, 1);
    EXPECT_FALSE(Controller().IsOver());
    for (int i = 0; i < 6; ++i) Skip();
    EXPECT_EQ(stores.records.GetRecord(playlist->id).Results, (std::array<int, 7>{0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(stores.dailyProgress.Get().RecordData.Results[6], 1);
    EXPECT_EQ(stores.player.Get().GamesFinished, 2);
}

namespace {

// A save file that cannot be written while this lives: a folder stands in its place, which no rename
// replaces (file permissions would not stop root). Mend() puts the file back as it was.
class UnwritableSave {
public:
    explicit UnwritableSave(QString path) : _path(std::move(path)) {
        QFile file(_path);
        if (file.open(QIODevice::ReadOnly)) _content = file.readAll();
        file.close();
        QFile::remove(_path);
        QDir().mkpath(_path);
    }
    ~UnwritableSave() { Mend(); }
    void Mend() {
        if (std::exchange(_mended, true)) return;
        QDir(_path).removeRecursively();
        if (!_content) return;
        QFile file(_path);
        if (file.open(QIODevice::WriteOnly)) file.write(*_content);
    }

private:
    QString _path;
    std::optional<QByteArray> _content;
    bool _mended = false;
};

struct GameOverFault {
    const char* name;
    // The save that fails, from the final guess on, or from the moment `fromEvent` is sent.
    QString file;
    QString fromEvent;
    // The game is stored finished with its last guess: counting it again is over.
    bool lastGuessKept;
    // What is counted after a restart and a replay of the game.
    int records, finished, streak, histogram;
};

}  // namespace

// The game is won on its second guess while one save write fails; then the app is started again on what
// the files hold (or, in the same run, the game is opened again) and the game replayed. It is never counted
// twice, and its last guess is kept unless the failed write was the one storing it.
class GameOverFaults : public GameScreenTest,
                       public ::testing::WithParamInterface<std::tuple<GameOverFault, bool>> {};

TEST_P(GameOverFaults, AFailedWriteAtTheEnd_NeverCountsTheGameTwice_NorLosesItsLastGuess) {
    const auto& param = GetParam();
    const auto& fault = std::get<0>(param);
    const bool restart = std::get<1>(param);
    const PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.faults"), 40);
    Open(playlist);
    const Track answer = Answer();
    Skip();

    std::optional<UnwritableSave> broken;
    const QString path = dir.path() + fault.file;
    if (fault.fromEvent.isEmpty()) broken.emplace(path);
    events.onEvent = [&](const QString& name) {
        if (name == fault.fromEvent && !broken) broken.emplace(path);
    };
    Pick(answer.name, answer.ToString());
    Submit();
    events.onEvent = nullptr;
    ASSERT_TRUE(broken.has_value());
    ASSERT_TRUE(Controller().IsOver());
    broken->Mend();
    Controller().ReturnToMenu();
    Frames(5);

    const QList<Saves::GuessData> lastGuessKept{Saves::GuessData(QStringLiteral("-"), GuessStatus::Skip),
                                                Saves::GuessData(answer.id, GuessStatus::Correct)};
    if (restart) {
        // Every store read again from its file, as at a new start.
        stores.Load();
        const Saves::GameDataPtr stored = stores.dailyProgress.GetGame(playlist->id);
        EXPECT_EQ(stored->Complete, fault.lastGuessKept);
        EXPECT_EQ(stored->GuessDatas.size(), fault.lastGuessKept ? 2 : 1);
        if (fault.lastGuessKept) {
            EXPECT_EQ(stored->GuessDatas, lastGuessKept);
        }
    }
    Open(playlist);
    if (!Controller().IsOver()) {
        // Only the failure of the write that stores the guess leaves it to be made again.
        EXPECT_TRUE(restart && !fault.lastGuessKept);
        Pick(answer.name, answer.ToString());
        Submit();
    }
    ASSERT_TRUE(Controller().IsOver());
    EXPECT_EQ(Controller().GameData()->GuessDatas, lastGuessKept);
    // In the same run the counts wait in memory for the next write: each is there once.
    const bool all = !restart;
    EXPECT_EQ(stores.records.GetRecord(playlist->id).Results,
              (std::array<int, 7>{0, all ? 1 : fault.records}));
    EXPECT_EQ(stores.player.Get().GamesFinished, all ? 1 : fault.finished);
    EXPECT_EQ(stores.player.Get().StreakCurrent, all ? 1 : fault.streak);
    EXPECT_EQ(stores.dailyProgress.Get().RecordData.Results,
              (std::array<int, 7>{0, all ? 1 : fault.histogram}));
    EXPECT_EQ(Count(QStringLiteral("playlistComplete")), 1);
}

const GameOverFault GAME_OVER_FAULTS[] = {
    {"TheDaysGame", Saves::DailyProgressSave::FILENAME, {}, false, 1, 1, 1, 1},
    {"TheRecords", Saves::RecordsSave::FILENAME, {}, true, 0, 1, 1, 1},
    {"ThePlayer", Saves::PlayerSave::FILENAME, {}, true, 1, 0, 0, 1},
    {"TheStreak", Saves::PlayerSave::FILENAME, QStringLiteral("streakChange"), true, 1, 1, 0, 1},
    {"TheDaysHistogram", Saves::DailyProgressSave::FILENAME, QStringLiteral("playlistComplete"), true, 1, 1,
     1, 0},
};

INSTANTIATE_TEST_SUITE_P(Writes, GameOverFaults,
                         ::testing::Combine(::testing::ValuesIn(GAME_OVER_FAULTS), ::testing::Bool()),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    (std::get<1>(param.param) ? "_Restart" : "_SameRun");
                         });

TEST(GameController, Judging) {
    struct Case {
        QStringList answer;
        QString selectionName;
        QStringList selection;
        GuessStatus verdict;
    };
    const QString song = QStringLiteral("Song");
    const Case cases[] = {
        {{"Ana", "Ben"}, song, {"Ben", "Ana"}, GuessStatus::Correct},  // another id, same song
        {{"Ana", "Ben"}, song, {"Ben"}, GuessStatus::Partial},
        {{"Ana & Ben"}, "Other", {"Ben"}, GuessStatus::Partial},
        {{"Brandy"}, "Other", {"Brandon"}, GuessStatus::Partial},  // both give the piece "Br"
        {{"Ana"}, "Other", {"ana"}, GuessStatus::Wrong},
        {{"Ana/Ben"}, "Other", {"Cy; Ben"}, GuessStatus::Partial},
        {{"ANDY"}, "Other", {"AN"}, GuessStatus::Wrong},  // "AND" does not split
    };
    for (const Case& c : cases) {
        Track answer = MakeTrack(1, c.answer);
        answer.name = song;
        Track selection = MakeTrack(2, c.selection);
        selection.name = c.selectionName;
        EXPECT_EQ(GameController::Judge(selection, answer), c.verdict)
            << c.answer.join('|').toStdString() << " vs " << c.selection.join('|').toStdString();
    }
    Track same = MakeTrack(1);
    EXPECT_EQ(GameController::Judge(same, same), GuessStatus::Correct);
}

TEST_F(GameScreenTest, ShortPlaylistsWarn_FromTwentyTracksDown) {
    for (int count : {20, 21}) {
        SCOPED_TRACE(count);
        testsupport::LogCapture capture;
        Open(MakePlaylist(QStringLiteral("pl.short%1").arg(count), count));
        const bool warned = capture.Contains(testsupport::LogLevel::Info,
                                             QStringLiteral("Only %1 valid songs in Indie Mix").arg(count));
        EXPECT_EQ(warned, count == 20);
        Controller().ReturnToMenu();
        Frames(5);
    }
}

TEST_F(GameScreenTest, TheAnswerStaysOutOfInfoLines_AndGameLinesAreFiledUnderTheGame) {
    testsupport::LogCapture capture;
    const PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.quiet"), 40);
    Open(playlist);
    const Track answer = Answer();
    const Track other = answer.id == QStringLiteral("t1") ? playlist->tracks->at(2) : playlist->tracks->at(1);
    Pick(other.name, other.ToString());
    Submit();
    Pick(answer.name, answer.ToString());
    Submit();
    ASSERT_TRUE(Controller().IsOver());

    const QRegularExpression answerId(QStringLiteral("\\b%1\\b").arg(answer.id));
    bool won = false;
    for (const testsupport::LogLine& line : capture.Lines()) {
        if (line.level != testsupport::LogLevel::Info) continue;
        EXPECT_FALSE(line.text.contains(answer.name)) << line.text.toStdString();
        EXPECT_FALSE(line.text.contains(answerId)) << line.text.toStdString();
        if (line.text == QStringLiteral("You won!")) {
            won = true;
            EXPECT_EQ(line.category, QStringLiteral("tunefox.game"));
        }
    }
    EXPECT_TRUE(won);
}

TEST_F(GameScreenTest, TheTrackOfTheDay_IsADebugLine_WithItsPreviewAsHostAndPathOnly) {
    PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.debug"), 40);
    for (Track& track : *playlist->tracks) {
        track.preview_url =
            QStringLiteral("https://me:pass-HIDDEN@preview.test/%1.m4a?sig=HIDDEN#t-HIDDEN").arg(track.id);
    }
    const QString rules = QStringLiteral("tunefox.game.debug=true");
    QLoggingCategory::setFilterRules(rules);
    testsupport::LogCapture capture;
    Open(playlist);
    QLoggingCategory::setFilterRules(QString());
    const Track answer = Answer();
    EXPECT_TRUE(capture.Contains(testsupport::LogLevel::Debug,
                                 QStringLiteral("%1 - %2 - %3 - preview.test/%3.m4a")
                                     .arg(answer.artists->first(), answer.name, answer.id)));
    for (const auto& line : capture.Lines()) {
        EXPECT_FALSE(line.text.contains(QStringLiteral("HIDDEN"))) << line.text.toStdString();
    }
    // Off unless asked for.
    testsupport::LogCapture quiet;
    Controller().ReturnToMenu();
    Frames(5);
    Open(playlist);
    EXPECT_EQ(quiet.Count(testsupport::LogLevel::Debug), 0);
}

TEST_F(GameScreenTest, ThePlayButton_WaitsForTheAudio_ThenTogglesAndStopsAtTheSnippetLimit) {
    const PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.play"), 40);
    stores.playlists.Update(playlist->id, playlist);
    Navigator().LoadGame(playlist);
    // The screen is there but the audio is not ready yet: play does nothing.
    for (int i = 0; i < 10 && !Screen(); ++i) Frames(1);
    ASSERT_NE(Screen(), nullptr);
    while (!Screen()->streamer->IsLoading() && !Controller().GameData()) Frames(1);
    if (Screen()->streamer->IsLoading()) {
        Screen()->playArea->Play();
        EXPECT_FALSE(audio->calls.contains(QStringLiteral("resume")));
    }
    for (int i = 0; i < 10 && !Controller().GameData(); ++i) Frames(1);
    ASSERT_TRUE(Controller().GameData());

    game::PlayArea* bar = Screen()->playArea;
    auto* playBar = bar->property("playBar").value<engine::ui::Slider*>();
    auto* timeText = bar->property("currentTimeText").value<engine::ui::Label*>();
    // A still game screen asks for no frames.
    Frames(30);
    EXPECT_FALSE(runtime.Loop().NeedsFrame());
    audio->position = 12000;  // where the player stood: not shown while nothing plays
    Frames(1);
    EXPECT_EQ(playBar->GetValue(), 0.0);
    EXPECT_EQ(timeText->GetText(), QStringLiteral("0:00"));

    // Twice quickly: the first resumes, the second rewinds and stops.
    bar->Play();
    EXPECT_TRUE(Screen()->streamer->GetAudioStatus().IsPlaying);
    bar->Play();
    EXPECT_EQ(audio->calls.mid(audio->calls.size() - 2), (QStringList{"resume", "resetToStart"}));
    EXPECT_FALSE(Screen()->streamer->GetAudioStatus().IsPlaying);

    // The first snippet stops at the first frame whose position is 1.000 s or more, back at 0.
    bar->Play();
    audio->position = 999;
    Frames(1);
    EXPECT_TRUE(Screen()->streamer->GetAudioStatus().IsPlaying);
    EXPECT_DOUBLE_EQ(playBar->GetValue(), 0.999);
    audio->position = 1000;
    Frames(1);
    EXPECT_FALSE(Screen()->streamer->GetAudioStatus().IsPlaying);
    EXPECT_EQ(audio->calls.last(), QStringLiteral("resetToStart"));
    EXPECT_EQ(audio->position, 0);

    // Losing focus pauses the snippet and getting it back goes on.
    bar->Play();
    audio->position = 300;
    runtime.SetApplicationFocus(false);
    EXPECT_EQ(audio->calls.last(), QStringLiteral("pause"));
    runtime.SetApplicationFocus(true);
    EXPECT_EQ(audio->calls.last(), QStringLiteral("resume"));
    EXPECT_TRUE(Screen()->streamer->GetAudioStatus().IsPlaying);
    // Playing stores the day's game.
    EXPECT_TRUE(stores.dailyProgress.Get().Games.Contains(playlist->id));
}

// No device, or one lost mid-snippet: the game goes on, on the clock, and the player is told once.
TEST_F(GameScreenTest, ASilentSnippet_ShowsTheNoSoundNoticeOnceAGame_ForAWhile) {
    Open(MakePlaylist(QStringLiteral("pl.silent"), 40));
    auto* notice = Screen()->playArea->property("silentNotice").value<engine::ui::Label*>();
    Screen()->playArea->Play();
    Frames(2);
    EXPECT_FALSE(notice->GetElement()->IsActiveSelf());

    audio->silent = true;
    Frames(1);
    EXPECT_TRUE(notice->GetElement()->IsActiveSelf());
    EXPECT_EQ(notice->GetText(), QStringLiteral("No sound: the snippet plays silently"));
    EXPECT_TRUE(Screen()->streamer->GetAudioStatus().IsPlaying);
    Frames(static_cast<int>(game::PlayArea::SILENT_NOTICE_SECONDS * 60) + 2);
    EXPECT_FALSE(notice->GetElement()->IsActiveSelf());

    Screen()->playArea->Play();
    Screen()->playArea->Play();
    Frames(2);
    EXPECT_TRUE(Screen()->streamer->GetAudioStatus().IsPlaying);
    EXPECT_FALSE(notice->GetElement()->IsActiveSelf());
}

TEST_F(GameScreenTest, LosingFocus_PausesTheSnippet_AndGettingItBack_GoesOnWhereItPaused) {
    Open(MakePlaylist(QStringLiteral("pl.focus"), 40));
    game::SongStreamer* streamer = Screen()->streamer;
    auto* playBar = Screen()->playArea->property("playBar").value<engine::ui::Slider*>();
    Screen()->playArea->Play();
    audio->position = 400;
    Frames(1);
    ASSERT_TRUE(streamer->GetAudioStatus().IsPlaying);

    runtime.SetApplicationFocus(false);
    EXPECT_EQ(audio->calls.last(), QStringLiteral("pause"));
    // Frames go on while away: the paused snippet is not taken for one that ended.
    Frames(10);
    EXPECT_EQ(audio->calls.last(), QStringLiteral("pause"));
    EXPECT_EQ(audio->position, 400);
    EXPECT_TRUE(streamer->GetAudioStatus().IsPlaying);
    EXPECT_DOUBLE_EQ(playBar->GetValue(), 0.4);
    // Nothing moves while it waits.
    EXPECT_FALSE(runtime.Loop().NeedsFrame());

    runtime.SetApplicationFocus(true);
    EXPECT_EQ(audio->calls.last(), QStringLiteral("resume"));
    audio->position = 900;
    Frames(1);
    EXPECT_TRUE(streamer->GetAudioStatus().IsPlaying);
    EXPECT_DOUBLE_EQ(playBar->GetValue(), 0.9);
    // And still stops at the snippet's limit.
    audio->position = 1000;
    Frames(1);
    EXPECT_FALSE(streamer->GetAudioStatus().IsPlaying);
    EXPECT_EQ(audio->calls.last(), QStringLiteral("resetToStart"));

    // A snippet that was not playing stays stopped.
    audio->calls.clear();
    runtime.SetApplicationFocus(false);
    Frames(3);
    runtime.SetApplicationFocus(true);
    Frames(3);
    EXPECT_EQ(audio->calls, QStringList());
    EXPECT_FALSE(streamer->GetAudioStatus().IsPlaying);
}

// Drawn, the bar moves by whole device pixels, so that most frames of a snippet change nothing on screen;
// the limit is still checked every frame.
TEST_F(GameScreenTest, ThePlayBar_MovesByWholePixels_AndTheLimitIsStillCheckedEveryFrame) {
    Open(MakePlaylist(QStringLiteral("pl.pixels"), 40));
    game::PlayArea* area = Screen()->playArea;
    auto* playBar = area->property("playBar").value<engine::ui::Slider*>();
    // Where the window drew the play area, as its item reports it.
    area->GetElement()->SetScreenRect(QRectF(16, 700, 320, 110));
    const double perPixel = playBar->GetMaxValue() / (320 * qGuiApp->devicePixelRatio());
    int changes = 0;
    QObject::connect(playBar, &engine::ui::Slider::valueChanged, [&] { ++changes; });

    area->Play();
    int frames = 0;
    // A frame every 1/60 s with the player keeping time, until the limit stops it.
    while (frames < 120 && Screen()->streamer->GetAudioStatus().IsPlaying) {
        audio->position = (frames + 1) * 1000 / 60;
        Frames(1);
        ++frames;
        const double shown = playBar->GetValue() / perPixel;
        EXPECT_NEAR(shown, std::round(shown), 1e-6) << "frame " << frames;
        EXPECT_LE(playBar->GetValue(), audio->position / 1000.0);
    }
    // Stopped at the first frame at 1.000 s, the 60th, and back at 0.
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(audio->calls.last(), QStringLiteral("resetToStart"));
    EXPECT_EQ(playBar->GetValue(), 0.0);
    // A change for each pixel of the second and one for the stop, not one every frame.
    EXPECT_LE(changes, static_cast<int>(std::ceil(1.0 / perPixel)) + 1);
    EXPECT_GE(changes, 5);
}

TEST_F(GameScreenTest,
       ThePreview_IsDownloadedOnceThroughTheWebLayer_AndPlayedFromAFileThatGoesWithTheScreen) {
    const PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.preview"), 40);
    Open(playlist);
    const QUrl preview(Answer().preview_url);
    auto downloads = [&] {
        return std::count_if(transport.sent.begin(), transport.sent.end(),
                             [&](const platform::WebRequest& request) { return request.url == preview; });
    };
    EXPECT_EQ(downloads(), 1);
    const QString file = audio->url;
    EXPECT_TRUE(QFileInfo(file).isAbsolute()) << file.toStdString();
    QFile played(file);
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    EXPECT_EQ(played.readAll(), previewBody);

    // Snippets to their limit, rewinds by the button, a pause for lost focus, longer snippets, the whole
    // preview at the end: all from the one download.
    game::PlayArea* bar = Screen()->playArea;
    for (int guess = 0; guess < GameController::GUESS_COUNT; ++guess) {
        bar->Play();
        audio->position = 700;
        Frames(1);
        runtime.SetApplicationFocus(false);
        Frames(2);
        runtime.SetApplicationFocus(true);
        audio->position = 30000;
        Frames(1);
        bar->Play();
        bar->Play();
        Skip();
    }
    ASSERT_TRUE(Controller().IsOver());
    EXPECT_TRUE(Screen()->streamer->GetAudioStatus().IsPlaying);
    EXPECT_EQ(downloads(), 1);
    EXPECT_EQ(audio->calls.count(QStringLiteral("setup")), 1);
    EXPECT_EQ(audio->url, file);

    Controller().ReturnToMenu();
    Frames(5);
    ASSERT_EQ(Screen(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath()));
}

TEST_F(GameScreenTest, TheDraw_IsTheSameAllDay_MovesWithEachRestart_AndKeepsAStoredTrack) {
    // FNV-1a over the id's UTF-16 units: "a" gives the known 0xe40c292c.
    EXPECT_EQ(static_cast<quint32>(game::SongStreamer::PlaylistHash(QStringLiteral("a"))), 0xe40c292cu);
    const PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.draw"), 97);
    const int index = Utilities::GetSeededRandom(game::SongStreamer::PlaylistHash(playlist->id), 97);
    Open(playlist);
    EXPECT_EQ(Answer().id, playlist->tracks->at(index).id);
    Skip();  // stores the game with its track

    // The playlist's order changes: the stored track stays.
    auto reordered = std::make_shared<MusicData::Playlist>(*playlist);
    std::reverse(reordered->tracks->begin(), reordered->tracks->end());
    Controller().ReturnToMenu();
    Frames(5);
    Open(reordered);
    EXPECT_EQ(Answer().id, playlist->tracks->at(index).id);

    Screen()->streamer->PlayAgain();
    Frames(5);
    const int moved = Utilities::GetSeededRandom(
        static_cast<qint32>(static_cast<quint32>(game::SongStreamer::PlaylistHash(playlist->id)) + 100u), 97);
    EXPECT_EQ(Answer().id, reordered->tracks->at(moved).id);
}

TEST_F(GameScreenTest, AnUnplayableDraw_OrAFailedArtwork_ShowsADialogAndGoesBackToTheMenu) {
    PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.broken"), 30);
    for (Track& track : *playlist->tracks) track.preview_url.clear();
    stores.playlists.Update(playlist->id, playlist);
    Navigator().LoadGame(playlist);
    Frames(10);
    EXPECT_EQ(runtime.Scenes().FindObjectOfType<app::GameScreen>(), nullptr);
    EXPECT_FALSE(stores.playlists.GetPlaylist(playlist->id).has_value());  // fetched afresh next time
    auto* dialog = runtime.Scenes().FindObjectOfType<app::CoreScreen>()->modalWindow;
    EXPECT_EQ(dialog->property("titleText").value<engine::ui::Label*>()->GetText(),
              QStringLiteral("Track Unavailable"));

    // The failed download's own "Error!" dialog outranks the game's.
    artworkWorks = false;
    const PlaylistPtr noArt = MakePlaylist(QStringLiteral("pl.noart"), 30);
    stores.playlists.Update(noArt->id, noArt);
    Navigator().LoadGame(noArt);
    Frames(10);
    EXPECT_EQ(runtime.Scenes().FindObjectOfType<app::GameScreen>(), nullptr);
    EXPECT_FALSE(stores.playlists.GetPlaylist(noArt->id).has_value());
    EXPECT_EQ(dialog->property("titleText").value<engine::ui::Label*>()->GetText(), QStringLiteral("Error!"));

    // So does a failed download of the preview, before the game starts.
    artworkWorks = true;
    previewWorks = false;
    dialog->property("titleText").value<engine::ui::Label*>()->SetText(QString());
    audio->calls.clear();
    const PlaylistPtr noPreview = MakePlaylist(QStringLiteral("pl.nopreview"), 30);
    stores.playlists.Update(noPreview->id, noPreview);
    Navigator().LoadGame(noPreview);
    Frames(10);
    EXPECT_EQ(runtime.Scenes().FindObjectOfType<app::GameScreen>(), nullptr);
    EXPECT_FALSE(stores.playlists.GetPlaylist(noPreview->id).has_value());
    EXPECT_EQ(dialog->property("titleText").value<engine::ui::Label*>()->GetText(), QStringLiteral("Error!"));
    EXPECT_FALSE(audio->calls.contains(QStringLiteral("setup")));
    EXPECT_EQ(Count(QStringLiteral("playlistStarted")), 0);
}

TEST_F(GameScreenTest, TheAnswerBox_ShowsSuggestionsOnlyWhileTyping) {
    Open(MakePlaylist(QStringLiteral("pl.box"), 80));
    game::SongSearch* search = Screen()->songSearch;
    auto* panel = search->property("suggestions").value<engine::Element*>();
    auto* notice = search->property("noSuggestions").value<engine::Element*>();
    auto* submit = search->property("submitButton").value<engine::ui::Button*>();
    auto* field = search->property("inputField").value<engine::ui::InputField*>();
    EXPECT_FALSE(panel->IsActiveSelf());
    EXPECT_FALSE(notice->IsActiveSelf());
    field->SetText(QStringLiteral("song"));
    EXPECT_TRUE(panel->IsActiveSelf());
    EXPECT_EQ(search->Rows()->Count(), 50);
    EXPECT_FALSE(submit->IsInteractable());
    field->SetText(QStringLiteral("zzz"));
    EXPECT_TRUE(notice->IsActiveSelf());
    EXPECT_EQ(search->Rows()->Count(), 0);
    Pick(QStringLiteral("song 7"), QStringLiteral("Song 7 - Artist 7"));
    EXPECT_TRUE(submit->IsInteractable());
    EXPECT_FALSE(panel->IsActiveSelf());
    EXPECT_EQ(search->CurrentlySelected()->id, QStringLiteral("t7"));
    field->SetText(QStringLiteral("song 7 "));
    EXPECT_FALSE(search->CurrentlySelected().has_value());
    EXPECT_FALSE(submit->IsInteractable());
}

// The keys of the answer box, as QML forwards them: Down, Up, Escape and Enter.
TEST_F(GameScreenTest, Enter_PicksOnlyAHighlightedSuggestionOrTheOnlyOne) {
    enum class Key { Down, Up, Escape };
    struct Case {
        const char* name;
        QString typed;
        QList<Key> keys;
        // The track Enter submits, or none.
        std::optional<QString> submitted;
        bool listOpenAfter;
    };
    // Tracks 0 to 39: "song 1" lists Song 1 and Song 10 to 19, "song 39" lists only Song 39.
    const Case cases[] = {
        {"several rows, none highlighted", QStringLiteral("song 1"), {}, std::nullopt, true},
        {"Down to the first row", QStringLiteral("song 1"), {Key::Down}, QStringLiteral("t1"), false},
        {"Down twice", QStringLiteral("song 1"), {Key::Down, Key::Down}, QStringLiteral("t10"), false},
        {"past the last row stays on it",
         QStringLiteral("song 39"),
         {Key::Down, Key::Down},
         QStringLiteral("t39"),
         false},
        {"Up from the first row is none again",
         QStringLiteral("song 1"),
         {Key::Down, Key::Up},
         std::nullopt,
         true},
        {"the only row", QStringLiteral("song 39"), {}, QStringLiteral("t39"), false},
        {"no row", QStringLiteral("zzz"), {}, std::nullopt, true},
        {"a closed list picks nothing", QStringLiteral("song 39"), {Key::Escape}, std::nullopt, false},
        {"Down opens a closed list again",
         QStringLiteral("song 1"),
         {Key::Down, Key::Escape, Key::Down},
         std::nullopt,
         true},
        {"and moves in it after",
         QStringLiteral("song 1"),
         {Key::Escape, Key::Down, Key::Down},
         QStringLiteral("t1"),
         false},
    };
    int game = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (Screen()) {
            Controller().ReturnToMenu();
            Frames(5);
        }
        Open(MakePlaylist(QStringLiteral("pl.enter-%1").arg(game++), 40));
        game::SongSearch* search = Screen()->songSearch;
        auto* panel = search->property("suggestions").value<engine::Element*>();
        search->property("inputField").value<engine::ui::InputField*>()->SetText(c.typed);
        for (const Key key : c.keys) {
            if (key == Key::Escape) {
                EXPECT_TRUE(search->closeSuggestions());
            } else {
                search->moveHighlight(key == Key::Down ? 1 : -1);
            }
        }
        search->accept();
        const QList<Saves::GuessData>& guesses = Controller().GameData()->GuessDatas;
        if (c.submitted) {
            ASSERT_EQ(guesses.size(), 1);
            EXPECT_EQ(guesses[0].Id, *c.submitted);
        } else {
            EXPECT_TRUE(guesses.isEmpty()) << guesses.first().Id.toStdString();
            EXPECT_EQ(Controller().CurrentGuess(), 0);
            EXPECT_FALSE(search->CurrentlySelected().has_value());
        }
        EXPECT_EQ(panel->IsActiveSelf(), c.listOpenAfter);
        EXPECT_EQ(search->Highlighted(), -1) << "a pick or a new text starts without a highlight";
    }
}

TEST_F(GameScreenTest, EveryGuessAndPip_SaysItsOutcomeInWords_AndTheHeadlineColourTellsWinFromLoss) {
    // Two crews: a track of the answer's crew is partly right, one of the other crew wrong.
    auto playlist = std::make_shared<MusicData::Playlist>();
    playlist->id = QStringLiteral("pl.words");
    playlist->name = QStringLiteral("Indie Mix");
    QList<Track> tracks;
    for (int i = 0; i < 40; ++i) tracks.append(MakeTrack(i, {QStringLiteral("Crew %1").arg(i % 2)}));
    playlist->tracks = tracks;
    Open(playlist);
    const Track answer = Answer();
    const auto sameBand = [&](const Track& track) { return track.artists == answer.artists; };
    const Track partial = *std::find_if(tracks.cbegin(), tracks.cend(), [&](const Track& track) {
        return sameBand(track) && track.id != answer.id;
    });
    const Track wrong =
        *std::find_if(tracks.cbegin(), tracks.cend(), [&](const Track& track) { return !sameBand(track); });
    Skip();
    Pick(wrong.name, wrong.ToString());
    Submit();
    Pick(partial.name, partial.ToString());
    Submit();
    const std::pair<int, const char*> rows[] = {
        {0, "Skipped"}, {1, "Wrong"}, {2, "Partly right, an artist matches"}};
    for (const auto& [row, words] : rows) {
        EXPECT_EQ(Controller().GuessRows()->At(row)->property("statusText").toString(),
                  QString::fromUtf8(words));
    }
    EXPECT_EQ(Controller().GuessRows()->At(1)->property("status").toInt(), int(GuessStatus::Wrong));
    EXPECT_EQ(Controller().GuessRows()->At(3)->property("status").toInt(), -1) << "not made yet";
    EXPECT_EQ(Controller().GuessRows()->At(3)->property("statusText").toString(), QString());
    Pick(answer.name, answer.ToString());
    Submit();
    game::Results* results = Screen()->results;
    EXPECT_TRUE(results->Won());
    EXPECT_EQ(results->PipStatuses(), (QList<int>{0, 1, 2, 3, -1, -1}));
    EXPECT_EQ(results->PipsText(), QStringLiteral("Guesses: skipped, wrong, partly right, an artist matches, "
                                                  "correct; found on guess 4"));
    const QColor winColour = results->property("resultsText").value<engine::ui::Label*>()->GetColor();
    EXPECT_EQ(winColour, Controller().GetGuessColour(GuessStatus::Correct));

    Controller().ReturnToMenu();
    Frames(5);
    Open(MakePlaylist(QStringLiteral("pl.lost"), 40));
    for (int i = 0; i < 6; ++i) Skip();
    results = Screen()->results;
    EXPECT_FALSE(results->Won());
    EXPECT_EQ(results->PipsText(), QStringLiteral("Guesses: skipped, skipped, skipped, skipped, skipped, "
                                                  "skipped; not found in 6 guesses"));
    EXPECT_NE(results->property("resultsText").value<engine::ui::Label*>()->GetColor(), winColour);
}

TEST(Results, NextTrackText_RoundsUpToTheSecond) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "Next track in 00:00:00"},        {1, "Next track in 00:00:01"},
        {1000, "Next track in 00:00:01"},     {1001, "Next track in 00:00:02"},
        {86399000, "Next track in 23:59:59"}, {86400000, "Next track in 24:00:00"},
        {90000000, "Next track in 25:00:00"}, {-5, "Next track in 00:00:00"},
    };
    for (const auto& [left, text] : cases)
        EXPECT_EQ(game::Results::NextTrackText(left), QString::fromLatin1(text));
}

TEST_F(GameScreenTest, Results_CountDownToLocalMidnight_WakingOncePerSecondOnly) {
    engine::Clock::Set(QDateTime(QDate(1970, 1, 1).addDays(DAY), QTime(23, 59, 58, 250)));
    Open(MakePlaylist(QStringLiteral("pl.count"), 40));
    for (int i = 0; i < 6; ++i) Skip();
    // The whole preview plays at the end; stopped, nothing but the countdown is left to wake the app.
    audio->playing = false;
    Frames(3);
    auto* text = Screen()->results->property("nextTrackText").value<engine::ui::Label*>();
    EXPECT_EQ(text->GetText(), QStringLiteral("Next track in 00:00:02"));
    EXPECT_FALSE(runtime.Loop().NeedsFrame());
    ASSERT_TRUE(runtime.Loop().TimeToNextTimedWait().has_value());
    EXPECT_NEAR(*runtime.Loop().TimeToNextTimedWait(), 0.75, 0.06);
    engine::Clock::Advance(750);
    Frames(1, 0.75);
    EXPECT_EQ(text->GetText(), QStringLiteral("Next track in 00:00:01"));
    engine::Clock::Advance(1000);
    Frames(1, 1.0);
    EXPECT_EQ(text->GetText(), QStringLiteral("A new track is ready: open the playlist again"));
    EXPECT_FALSE(runtime.Loop().TimeToNextTimedWait().has_value()) << "the countdown stops at midnight";
}

TEST_F(GameScreenTest, Results_CountDownOverADaylightSavingDay_ToItsRealMidnight) {
    // London's rules: on 27 October 2024 the clocks go back an hour, so the day lasts 25 hours.
    testsupport::ScopedLocalTimeZone london("GMT0BST,M3.5.0/1,M10.5.0");
    engine::Clock::Set(QDateTime(QDate(2024, 10, 27), QTime(0, 30)));
    Open(MakePlaylist(QStringLiteral("pl.dst"), 40));
    for (int i = 0; i < 6; ++i) Skip();
    EXPECT_EQ(Screen()->results->property("nextTrackText").value<engine::ui::Label*>()->GetText(),
              QStringLiteral("Next track in 24:30:00"));
}

TEST_F(GameScreenTest, Results_SayWhatShareAndOpenTrackDid) {
    const PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.notice"), 40);
    Open(playlist);
    for (int i = 0; i < 6; ++i) Skip();
    game::Results* results = Screen()->results;
    auto* notice = results->property("noticeText").value<engine::ui::Label*>();
    int shown = 0;
    QObject::connect(results, &game::Results::noticeShown, results, [&] { ++shown; });
    struct Case {
        const char* press;
        bool opens;
        const char* notice;
    };
    const Case cases[] = {
        {"openButton", true, ""},
        {"openButton", false, "No browser could open the track's page"},
        {"shareButton", true, "Your result is ready to paste"},
        {"shareButton", true, "Your result is ready to paste"},
    };
    int expectedShown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.press) + (c.opens ? "" : " without a browser"));
        urls.result = c.opens;
        notice->SetText(QString());
        results->property(c.press).value<engine::ui::Button*>()->click();
        EXPECT_EQ(notice->GetText(), QString::fromUtf8(c.notice));
        if (*c.notice) ++expectedShown;
        EXPECT_EQ(shown, expectedShown) << "each press tells again, the same words too";
    }
}

TEST_F(GameScreenTest, Results_ShareTheSquaresWithoutTheAnswer_AndTheHeartKeepsThePlaylist) {
    const PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.share"), 40);
    Open(playlist);
    const Track answer = Answer();
    const Track other = answer.id == QStringLiteral("t1") ? playlist->tracks->at(2) : playlist->tracks->at(1);
    Skip();
    Pick(other.name, other.ToString());
    Submit();
    Pick(answer.name, answer.ToString());
    Submit();
    game::Results* results = Screen()->results;
    const QString text = results->ShareText();
    EXPECT_EQ(text,
              QStringLiteral("Indie Mix\n\u2B1B\U0001F7E5\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\nPlay "
                             "Tunefox now: https://tunefox.app/play"));
    EXPECT_FALSE(text.contains(answer.name));
    results->property("shareButton").value<engine::ui::Button*>()->click();
    EXPECT_EQ(share.messages, QStringList{text});
    const QList<QObject*> pips = results->Pips();
    EXPECT_EQ(pips[0]->property("color").value<QColor>(), Controller().GetGuessColour(GuessStatus::Skip));
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(pips[i]->property("color").value<QColor>(),
                  Controller().GetGuessColour(GuessStatus::Correct));
    results->property("openButton").value<engine::ui::Button*>()->click();
    EXPECT_EQ(urls.urls, QList<QUrl>{QUrl(answer.external_url)});

    stores.playlists.Remove(playlist->id);
    auto* heart = results->property("favouriteToggle").value<engine::ui::Button*>();
    heart->click();
    EXPECT_TRUE(stores.favourites.Get().contains(playlist->id));
    EXPECT_TRUE(stores.playlists.GetPlaylist(playlist->id).has_value());
    stores.playlists.Remove(playlist->id);
    heart->click();
    EXPECT_FALSE(stores.favourites.Get().contains(playlist->id));
    EXPECT_FALSE(stores.playlists.GetPlaylist(playlist->id).has_value());
}

TEST(PlayArea, TimeFormat) {
    const std::pair<double, const char*> cases[] = {{0, "0:00"},  {1.9, "0:01"},    {30, "0:30"},
                                                    {75, "1:15"}, {29.999, "0:29"}, {59.9996, "1:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(game::PlayArea::FormatTime(seconds), QString::fromLatin1(text));
}

TEST_F(GameScreenTest, Results_ShowThePlaylistsStatisticsUnderItsName_WithTheGameJustFinished) {
    const PlaylistPtr playlist = MakePlaylist(QStringLiteral("pl.stats"), 40);
    Saves::RecordData earlier;
    earlier.Results = {0, 1, 0, 0, 0, 0, 0};
    stores.records.Update(playlist->id, earlier);
    // Another playlist's games stay out of it.
    stores.records.Update(QStringLiteral("pl.other"), Saves::RecordData(0));
    Open(playlist);
    for (int i = 0; i < 6; ++i) Skip();
    ASSERT_TRUE(Controller().IsOver());

    const shell::Stats& stats = *Screen()->stats;
    auto text = [&stats](const char* name) {
        return stats.property(name).value<engine::ui::Label*>()->GetText();
    };
    EXPECT_EQ(text("titleText"), "Indie Mix");
    EXPECT_EQ(text("gamesPlayedText"), "2");
    EXPECT_EQ(text("gamesWonText"), "1");
    EXPECT_EQ(text("winPercentageText"),
              QStringLiteral("50") + QLocale().decimalPoint() + QStringLiteral("0%"));
    QStringList counts;
    for (const engine::ui::Label* bar : stats.BarLabels()) counts << bar->GetText();
    EXPECT_EQ(counts, (QStringList{"0", "1", "0", "0", "0", "0", "1"}));
}

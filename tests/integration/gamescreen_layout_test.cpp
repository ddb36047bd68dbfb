#include "appplugins.h"
#include "gamewindow.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The game screen in every state at a small phone's, a phone's, a laptop's and a large desktop's window:
// what it shows must not overlap, be cut off by the window or a clipping parent, or lose text without an
// ellipsis, and everything a player reads must have a name for screen readers.
namespace {

const QString PLAYLIST = QStringLiteral("pl.cafe-soleil");

using testsupport::AccessibleName;
using testsupport::AccessibleOf;

bool AccessibleIgnored(const QQuickItem* item) {
    const QObject* accessible = AccessibleOf(item);
    return accessible && accessible->property("ignored").toBool();
}

// Text fields are text inputs, not controls, to Qt Quick.
bool IsControl(const QQuickItem* item) {
    return item->inherits("QQuickControl") || item->inherits("QQuickTextInput");
}
bool IsText(const QQuickItem* item) {
    return item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
}

// One thing a player sees and may use or read: a control, a text, or an item named for screen readers.
struct Piece {
    const QQuickItem* item;
    QRectF rect;
    // What of it the window and the clipping parents leave.
    QRectF shown;
    QString label;
};

QString Label(const QQuickItem* item) {
    QString name = AccessibleName(item);
    if (name.isEmpty()) name = item->property("text").toString();
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(item->metaObject()->className()), name.left(40));
}

class LayoutWalk {
public:
    LayoutWalk(QQuickItem* root, QSizeF window) {
        Walk(root, QRectF(QPointF(0, 0), window), 1.0, false, false);
    }

    std::vector<Piece> pieces;
    QStringList faults;

private:
    void CheckText(const QQuickItem* text) {
        const int elide = text->property("elide").toInt();
        if (elide != 0) return;  // Text.ElideNone
        const bool wraps = text->property("wrapMode").toInt() != 0;
        if (text->property("truncated").toBool() ||
            (!wraps && text->property("contentWidth").toReal() > text->width() + 0.5)) {
            faults << QStringLiteral("cut without an ellipsis: %1 (%2 wide, needs %3)")
                          .arg(Label(text))
                          .arg(text->width())
                          .arg(text->property("contentWidth").toReal());
        }
    }

    // `scrolled`: the last clip is a view that scrolls up and down, so a cut at its top or bottom is
    // scrolling.
    void Walk(QQuickItem* item, QRectF clip, double opacity, bool insideControl, bool scrolled) {
        opacity *= item->opacity();
        if (!item->isVisible() || opacity < 0.01) return;
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const bool text = IsText(item);
        if (text) CheckText(item);
        const bool named = !AccessibleName(item).isEmpty();
        if (!insideControl && !AccessibleIgnored(item) && (IsControl(item) || text || named)) {
            const QRectF shown = rect.intersected(clip);
            if (!shown.isEmpty()) {
                pieces.push_back({item, rect, shown, Label(item)});
                if (!named) faults << QStringLiteral("no name for screen readers: %1").arg(Label(item));
                if (std::abs(shown.width() - rect.width()) > 0.5 ||
                    (!scrolled && std::abs(shown.height() - rect.height()) > 0.5))
                    faults << QStringLiteral("cut off by the window or its list: %1").arg(Label(item));
            }
        }
        const QRectF inner = item->clip() ? clip.intersected(rect) : clip;
        const bool scrolls = item->inherits("QQuickFlickable") &&
                             item->property("contentHeight").toReal() > item->height() + 0.5 &&
                             item->property("interactive").toBool();
        for (QQuickItem* child : item->childItems())
            Walk(child, inner, opacity, insideControl || IsControl(item), item->clip() ? scrolls : scrolled);
    }
};

bool Contains(const QQuickItem* ancestor, const QQuickItem* item) {
    for (const QQuickItem* at = item; at; at = at->parentItem()) {
        if (at == ancestor) return true;
    }
    return false;
}

QStringList Overlaps(const std::vector<Piece>& pieces) {
    QStringList overlaps;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece& a = pieces[i];
            const Piece& b = pieces[j];
            if (Contains(a.item, b.item) || Contains(b.item, a.item)) continue;
            const QRectF both = a.shown.intersected(b.shown);
            if (both.width() > 0.5 && both.height() > 0.5)
                overlaps << QStringLiteral("%1 overlaps %2").arg(a.label, b.label);
        }
    }
    return overlaps;
}

}  // namespace

class GameScreenLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new testsupport::CatalogueServerProcess(
            QStringLiteral(TUNEFOX_CATALOGUE_SERVER_PATH),
            {QStringLiteral("--developer-token"), testsupport::GameWindowRun::TOKEN});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // Every size, walked and saved as "gamescreen-{state}-{W}x{H}.png".
    void CheckEverySize(const char* state) {
        for (const QSize size : {QSize(360, 640), QSize(420, 860), QSize(1280, 800), QSize(2560, 1440)}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2x%3")
                             .arg(QString::fromLatin1(state))
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            run->window->resize(size);
            // The artwork's fade over, and laid out however far behind a loaded machine is.
            QTest::qWait(350);
            ASSERT_NO_FATAL_FAILURE(run->WaitUntilStill());
            QQuickItem* game = run->GameItem();
            ASSERT_NE(game, nullptr);
            const LayoutWalk walk(game, run->window->size());
            EXPECT_GT(walk.pieces.size(), 5u);
            EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(u'\n').toStdString();
            const QStringList overlaps = Overlaps(walk.pieces);
            EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(u'\n').toStdString();
            run->window->grabWindow().save(testsupport::ArtifactPath(QStringLiteral("gamescreen-%1-%2x%3.png")
                                                                         .arg(QString::fromLatin1(state))
                                                                         .arg(size.width())
                                                                         .arg(size.height())));
        }
    }
    game::SongSearch& Search() { return *run->Game()->songSearch; }
    void Pick(const MusicData::Track& track) {
        Search().property("inputField").value<engine::ui::InputField*>()->SetText(track.name);
        for (game::Suggestion* row : Search().CurrentSuggestions()) {
            if (row->GetText() == track.ToString()) {
                row->GetButton()->click();
                break;
            }
        }
        ASSERT_TRUE(Search().CurrentlySelected().has_value()) << track.ToString().toStdString();
        Search().property("submitButton").value<engine::ui::Button*>()->click();
        QTest::qWait(50);
    }
    void Skip() {
        run->Game()->controller->property("skipButton").value<engine::ui::Button*>()->click();
        QTest::qWait(50);
    }

    static inline testsupport::CatalogueServerProcess* server = nullptr;
    testsupport::QmlWarnings warnings;
    // The media backend's complaints about a machine without a sound server are not the app's.
    const bool quietMedia = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia.*=false"));
        return true;
    }();
    QTemporaryDir dir;
    std::unique_ptr<testsupport::GameWindowRun> run;
};

TEST_F(GameScreenLayout, NothingOverlapsOrIsCut_InAnyStateFromASmallPhoneToALargeDesktop) {
    ASSERT_FALSE(server->Base().isEmpty());
    run = std::make_unique<testsupport::GameWindowRun>(dir.path(), server->Base());
    ASSERT_TRUE(run->WaitForHome(PLAYLIST));
    if (shell::ShellWindow* howTo = run->context.GetDialogs().Window(shell::windows::HOW_TO_PLAY);
        howTo->GetElement()->IsActiveSelf())
        howTo->CloseButton()->click();
    run->Card(PLAYLIST)->property("mainButton").value<engine::ui::Button*>()->click();
    ASSERT_TRUE(run->WaitForGame());
    const MusicData::Track answer = *run->Game()->streamer->SelectedTrack();
    const auto tracks = run->Game()->streamer->SearchTracks(QString(), 0);
    // The longest wrong title, to see it cut with an ellipsis.
    MusicData::Track wrong = tracks[0].id == answer.id ? tracks[1] : tracks[0];
    for (const MusicData::Track& track : tracks) {
        if (track.id != answer.id && track.ToString().size() > wrong.ToString().size()) wrong = track;
    }

    CheckEverySize("start");
    // Told that the snippet plays without sound, above the play bar.
    run->Game()->playArea->ShowSilentNotice();
    CheckEverySize("no-sound");
    run->Game()
        ->playArea->property("silentNotice")
        .value<engine::ui::Label*>()
        ->GetElement()
        ->SetActive(false);
    // The list at its tallest: five rows, the rest scrolled.
    run->Type(QStringLiteral("e"));
    ASSERT_GE(Search().Rows()->Count(), 5);
    CheckEverySize("typing");
    Search().property("inputField").value<engine::ui::InputField*>()->SetText(QStringLiteral("zzzz"));
    CheckEverySize("nothing-matches");
    Skip();
    Pick(wrong);
    ASSERT_EQ(run->Game()->controller->CurrentGuess(), 2);
    CheckEverySize("two-guesses");
    Pick(answer);
    ASSERT_TRUE(run->Game()->controller->IsOver());
    CheckEverySize("won");

    run->Game()->controller->property("playAgainButton").value<engine::ui::Button*>()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return run->Game() && !run->Game()->controller->IsOver() && run->Game()->controller->GameData();
        },
        10000));
    ASSERT_TRUE(run->WaitForGame());
    for (int i = 0; i < 5; ++i) Skip();
    CheckEverySize("last-guess");
    Skip();
    ASSERT_TRUE(run->Game()->controller->IsOver());
    CheckEverySize("lost");
    // But for the sound server's absence, which is the machine's.
    QStringList lines = warnings.Lines();
    lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("PulseAudioService:")); });
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
}

#pragma once

#include "apptestbed.h"
#include "fakecatalogue.h"
#include "menu/bottombar.h"
#include "menu/playlistcard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The app's menu on test doubles, its catalogue answered from a table; time stepped by the test.
class MenuTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 0.05;

    // `configure` runs on the testbed before its screens start (to seed the saves, say).
    void Start(const std::function<void(testsupport::AppTestbed&, app::CoreServices&)>& configure = {}) {
        bed = std::make_unique<testsupport::AppTestbed>(
            [this, configure](testsupport::AppTestbed& testbed, app::CoreServices& services) {
                // High enough that the limits the screens ask for reach the catalogue as asked.
                services.catalogue.maxSearchLimit = 50;
                testbed.transport.AnswerWith(
                    [this](const platform::WebRequest& request) { return catalogue.Answer(request); });
                if (configure) configure(testbed, services);
            });
        bed->Frames(6);
    }

    app::MenuScreen& Menu() { return *bed->runtime.Scenes().FindObjectOfType<app::MenuScreen>(); }
    menu::BottomBar& Bar() { return *Menu().bottomBar; }
    app::CoreScreen& Core() { return *bed->runtime.Scenes().FindObjectOfType<app::CoreScreen>(); }
    void Show(menu::BottomBar::Screen screen) {
        Bar().SwapScreen(screen);
        bed->Frames(1, FRAME);
    }
    // Steps `seconds` of frames.
    void Wait(double seconds) {
        const auto frames = static_cast<int>(std::lround(seconds / FRAME));
        bed->Frames(frames, FRAME);
    }
    QString DialogTitle() {
        return Core().modalWindow->GetElement()->IsActiveSelf() ? Core().modalWindow->TitleText()->GetText()
                                                                : QString();
    }
    static QString SongCount(menu::Playlist* card) {
        return card->property("songCountText").value<engine::ui::Label*>()->GetText();
    }
    static QStringList Ids(const QList<menu::Playlist*>& cards) {
        QStringList ids;
        for (const menu::Playlist* card : cards) ids << card->PlaylistId();
        return ids;
    }
    // The ids of the cards a player sees, in order.
    static QStringList ShownIds(const QList<menu::Playlist*>& cards) {
        QStringList ids;
        for (const menu::Playlist* card : cards) {
            if (card->GetElement()->IsActiveInHierarchy()) ids << card->PlaylistId();
        }
        return ids;
    }

    testsupport::FakeCatalogue catalogue;
    std::unique_ptr<testsupport::AppTestbed> bed;
};

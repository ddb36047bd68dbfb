#include "app/screens.h"

#include "app/corescreen.h"
#include "engine/element.h"
#include "engine/ui/components.h"
#include "saves/playersave.h"
#include "shell/menumarkers.h"
#include "shell/modalwindow.h"

using engine::Element;
using engine::ui::Button;
using engine::ui::Label;

namespace app {
namespace {

// Above the menu and the game: the load screen, the dimmer and the dialog cover them.
constexpr int CORE_SORT_ORDER = 100;

QUrl Qml(const char* file) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/") + QString::fromLatin1(file));
}

Element* Hidden(const QString& name, Element* parent) {
    Element* element = Element::Create(name, parent);
    element->SetActive(false);
    return element;
}

engine::Behaviour* BuildCore(engine::Scene& scene, const CoreServices& services) {
    Element* canvas = Element::CreateRoot(QStringLiteral("CoreCanvas"), &scene);
    auto* view = canvas->AddComponent<CoreScreen>();

    view->loadScreen = Element::Create(QStringLiteral("LoadScreen"), canvas);
    view->loadingBar = Hidden(QStringLiteral("LoadingBar"), view->loadScreen);
    view->loadingBarImage =
        Element::Create(QStringLiteral("Fill"), view->loadingBar)->AddComponent<engine::ui::Image>();
    view->loadingText = Element::Create(QStringLiteral("Text"), view->loadingBar)->AddComponent<Label>();
    view->dimmer = Hidden(QStringLiteral("Dimmer"), canvas);
    view->statsWindow = Hidden(QStringLiteral("StatsWindow"), canvas);
    view->streakWindow = Hidden(QStringLiteral("StreakWindow"), canvas);
    view->creditsWindow = Hidden(QStringLiteral("CreditsWindow"), canvas);
    view->howToPlayWindow = Hidden(QStringLiteral("HowToPlayWindow"), canvas);
    view->howToPlayClose =
        Element::Create(QStringLiteral("Close"), view->howToPlayWindow)->AddComponent<Button>();
    view->reviewWindow = Hidden(QStringLiteral("ReviewWindow"), canvas);

    Element* dialog = Hidden(QStringLiteral("ModalWindow"), canvas);
    shell::ModalWindow::Layout window;
    window.titleText = Element::Create(QStringLiteral("Title"), dialog)->AddComponent<Label>();
    window.bodyText = Element::Create(QStringLiteral("Body"), dialog)->AddComponent<Label>();
    window.confirmButton = Element::Create(QStringLiteral("ConfirmButton"), dialog)->AddComponent<Button>();
    window.confirmButtonText =
        Element::Create(QStringLiteral("Text"), window.confirmButton->GetElement())->AddComponent<Label>();
    window.closeButton = Element::Create(QStringLiteral("CloseButton"), dialog)->AddComponent<Button>();
    view->modalWindow = dialog->AddComponent<shell::ModalWindow>(window);

    shell::GameManager::Services shellServices = services.shell;
    const ShowModalWindow showModalWindow = [](const QString& title, const QString& body,
                                               std::function<void()> action, bool closeButton,
                                               const QString& confirm, int priority) {
        if (auto* manager = shell::GameManager::Instance()) {
            manager->ShowModalWindow(title, body, std::move(action), closeButton, confirm, priority);
        }
    };
    auto* music =
        Element::Create(QStringLiteral("MusicManager"), canvas)
            ->AddComponent<AppleMusic::AppleMusicManager>(
                MusicManager::Services{services.shell.playlists, services.transport, showModalWindow},
                services.catalogue);
    Element::Create(QStringLiteral("SpotifyManager"), canvas)
        ->AddComponent<Spotify::SpotifyManager>(
            Spotify::SpotifyManager::Services{services.transport, showModalWindow, {}},
            services.secondService);
    shellServices.musicManager = music;

    shell::GameManager::Layout layout;
    layout.loadScreen = view->loadScreen;
    layout.loadingBar = view->loadingBar;
    layout.loadingBarImage = view->loadingBarImage;
    layout.loadingText = view->loadingText;
    layout.dimmer = view->dimmer;
    layout.statsWindow = view->statsWindow;
    layout.streakWindow = view->streakWindow;
    layout.creditsWindow = view->creditsWindow;
    layout.howToPlayWindow = view->howToPlayWindow;
    layout.reviewWindow = view->reviewWindow;
    layout.modalWindow = view->modalWindow;
    auto* manager = canvas->AddComponent<shell::GameManager>(layout, shellServices);

    auto closer = [manager](engine::Element* shellWindow, void (shell::GameManager::*show)(bool)) {
        auto* button = Element::Create(QStringLiteral("Close"), shellWindow)->AddComponent<Button>();
        button->OnClicked.Subscribe(manager, [manager, show] { (manager->*show)(false); });
        return button;
    };
    view->statsClose = closer(view->statsWindow, &shell::GameManager::ShowStats);
    view->streakClose = closer(view->streakWindow, &shell::GameManager::ShowStreak);
    view->creditsClose = closer(view->creditsWindow, &shell::GameManager::ShowCreditsWindow);
    view->reviewClose = closer(view->reviewWindow, &shell::GameManager::ShowReviewWindow);

    Saves::PlayerSave* player = services.shell.player;
    view->howToPlayClose->OnClicked.Subscribe(manager, [manager, player] {
        if (!player->Get().SeenHowToPlay) player->UpdateSeenHowToPlay();
        manager->ShowHowToPlayWindow(false);
    });
    return view;
}

engine::Behaviour* BuildMenu(engine::Scene& scene) {
    Element* canvas = Element::CreateRoot(QStringLiteral("MenuCanvas"), &scene);
    canvas->AddComponent<shell::CanvasRegister>();
    canvas->AddComponent<shell::LoadingComplete>();
    auto* view = canvas->AddComponent<MenuScreen>();
    view->title = Element::Create(QStringLiteral("Title"), canvas)->AddComponent<Label>();
    view->title->SetText(QStringLiteral("Tunefox"));
    view->tagline = Element::Create(QStringLiteral("Tagline"), canvas)->AddComponent<Label>();
    view->tagline->SetText(QStringLiteral("One track a day from every playlist. Name it in six guesses."));
    return view;
}

engine::Behaviour* BuildGame(engine::Scene& scene) {
    Element::CreateRoot(QStringLiteral("GameCanvas"), &scene);
    return nullptr;
}

}  // namespace

void RegisterScreens(engine::SceneManager& scenes, CoreServices services) {
    scenes.Register(QString::fromLatin1(CORE_SCENE),
                    {[services](engine::Scene& scene) { return BuildCore(scene, services); },
                     Qml("CoreScreen.qml"), CORE_SORT_ORDER});
    scenes.Register(shell::GameManager::MENU_SCENE, {BuildMenu, Qml("MenuScreen.qml"), 0});
    scenes.Register(shell::GameManager::GAME_SCENE, {BuildGame, QUrl(), 10});
}

}  // namespace app

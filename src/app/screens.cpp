#include "app/screens.h"

#include "app/corescreen.h"
#include "engine/element.h"
#include "engine/ui/components.h"
#include "saves/playersave.h"
#include "shell/menumarkers.h"
#include "shell/modalwindow.h"

#include <stdexcept>
#include <tuple>
#include <utility>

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

Element* Child(const char* name, Element* parent, bool active = true) {
    Element* element = Element::Create(QString::fromLatin1(name), parent);
    element->SetActive(active);
    return element;
}

template <typename T>
T* With(const char* name, Element* parent, bool active = true) {
    return Child(name, parent, active)->AddComponent<T>();
}

// The favourite heart: a button over an outline and a filled heart that starts folded away.
std::pair<Button*, colour::FavouriteButton*> MakeHeart(Element* parent) {
    Element* heart = Child("Favourite", parent);
    auto* toggle = heart->AddComponent<Button>();
    Element* outline = Child("Outline", heart);
    Element* filled = Child("Filled", heart);
    filled->SetScale(QVector3D(0, 1, 1));
    return {toggle, heart->AddComponent<colour::FavouriteButton>(outline, filled)};
}

engine::Behaviour* BuildCore(engine::Scene& scene, const CoreServices& services) {
    Element* canvas = Element::CreateRoot(QStringLiteral("CoreCanvas"), &scene);
    auto* view = canvas->AddComponent<CoreScreen>();

    view->loadScreen = Element::Create(QStringLiteral("LoadScreen"), canvas);
    view->loadingBar = Child("LoadingBar", view->loadScreen, false);
    view->loadingBarImage =
        Element::Create(QStringLiteral("Fill"), view->loadingBar)->AddComponent<engine::ui::Image>();
    view->loadingText = Element::Create(QStringLiteral("Text"), view->loadingBar)->AddComponent<Label>();
    view->dimmer = Child("Dimmer", canvas, false);
    view->statsWindow = Child("StatsWindow", canvas, false);
    view->streakWindow = Child("StreakWindow", canvas, false);
    view->creditsWindow = Child("CreditsWindow", canvas, false);
    view->howToPlayWindow = Child("HowToPlayWindow", canvas, false);
    view->howToPlayClose =
        Element::Create(QStringLiteral("Close"), view->howToPlayWindow)->AddComponent<Button>();
    view->reviewWindow = Child("ReviewWindow", canvas, false);

    Element* dialog = Child("ModalWindow", canvas, false);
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

// One playlist card: artwork over its palette colours, title, count, description, heart, completed overlay.
menu::Playlist* MakeCard(Element* holder, shell::GameManager* manager, menu::PaletteQueue* palettes) {
    Element* element = Child("Playlist", holder);
    menu::Playlist::Layout card;
    card.mainButton = element->AddComponent<Button>();
    // The layout's own colours until the artwork's palette comes.
    card.backgroundImage = With<engine::ui::Image>("Background", element);
    card.backgroundImage->SetColor(QColor(0x2c, 0x25, 0x45));
    card.gradientImage = With<engine::ui::Image>("Gradient", element);
    card.gradientImage->SetColor(QColor(0x24, 0x1d, 0x3a));
    card.playlistImage = With<engine::ui::Image>("PlaylistImage", element);
    card.playlistTitleText = With<Label>("Title", element);
    card.songCountText = With<Label>("SongCount", element);
    card.descriptionText = With<Label>("Description", element);
    std::tie(card.favouriteToggle, card.favouriteButton) = MakeHeart(element);
    card.completedOverlay = Child("Completed", element, false);
    return element->AddComponent<menu::Playlist>(card, manager, palettes);
}

engine::Behaviour* BuildMenu(engine::Scene& scene, const CoreServices& services) {
    shell::GameManager* manager = shell::GameManager::Instance();
    if (!manager) throw std::runtime_error("The menu needs the shell");
    Element* canvas = Element::CreateRoot(QStringLiteral("MenuCanvas"), &scene);
    canvas->AddComponent<shell::CanvasRegister>();
    auto* view = canvas->AddComponent<MenuScreen>();
    auto* palettes = canvas->AddComponent<menu::PaletteQueue>();

    Element* featured = Child("Featured", canvas);
    view->featured = featured->AddComponent<menu::PlaylistFeatured>(
        MakeCard(featured, manager, palettes), services.home.featuredPlaylistIds, manager);

    menu::PlaylistLoader::Layout home;
    home.playlistHolder = Child("Playlists", canvas);
    home.leavingSoonPlaylistHolder = Child("LeavingSoon", canvas, services.home.showLeavingSoon);
    home.leavingSoonInfoButton = With<Button>("Info", home.leavingSoonPlaylistHolder);
    // Ends the load screen each time the menu is shown once the list has loaded.
    home.loadedMarker = Child("Loaded", canvas, false);
    home.loadedMarker->AddComponent<shell::LoadingComplete>();
    home.makeCard = [manager, palettes](Element* holder) { return MakeCard(holder, manager, palettes); };
    view->home = canvas->AddComponent<menu::PlaylistLoader>(
        home,
        menu::PlaylistLoader::Config{services.home.useServerPlaylists, services.playlistListUrl,
                                     services.home.playlistIds, services.home.leavingSoonPlaylistIds},
        manager, services.transport);
    return view;
}

engine::Behaviour* BuildGame(engine::Scene& scene, const CoreServices& services) {
    shell::GameManager* manager = shell::GameManager::Instance();
    if (!manager) throw std::runtime_error("The game screen needs the shell");
    const game::GameConfig& config = services.game;
    Element* canvas = Element::CreateRoot(QStringLiteral("GameCanvas"), &scene);
    auto* view = canvas->AddComponent<GameScreen>();
    // The screen's root keeps the colour set: the rows and pips colour themselves from it.
    view->colours = std::make_unique<game::GuessColourDefinition>(config.skippedColour, config.wrongColour,
                                                                  config.partialColour, config.correctColour);
    const game::GuessColourDefinition* colours = view->colours.get();

    game::GameController::Layout layout;
    layout.titleText = With<Label>("Title", canvas);
    layout.backButton = With<Button>("Back", canvas);
    layout.guessHolder = Child("Guesses", canvas);
    for (int i = 0; i < game::GameController::GUESS_COUNT; ++i) {
        Element* row = Child("Guess", layout.guessHolder);
        auto* image = With<engine::ui::Image>("Feedback", row, false);
        auto* text = With<Label>("Text", row, false);
        layout.guesses.append(row->AddComponent<game::Guess>(image, text, colours));
    }
    layout.inputHolder = Child("Input", canvas);
    layout.skipButton = With<Button>("Skip", layout.inputHolder);
    layout.playAgainButton = With<Button>("PlayAgain", canvas, false);
    layout.durations = config.durations;
    auto* controller = canvas->AddComponent<game::GameController>(layout, colours, manager);
    view->controller = controller;

    auto* streamer = canvas->AddComponent<game::SongStreamer>(
        std::make_unique<game::AudioManager>(services.createAudioPlayer()), manager, controller);
    view->streamer = streamer;

    game::SongSearch::Layout search;
    search.inputField = With<engine::ui::InputField>("AnswerBox", layout.inputHolder);
    search.submitButton = With<Button>("Submit", layout.inputHolder);
    search.suggestions = Child("Suggestions", layout.inputHolder, false);
    search.scrollRect = With<engine::ui::ScrollRect>("Scroll", search.suggestions);
    search.suggestionHolder = search.scrollRect->GetElement();
    search.noSuggestions = Child("NoSuggestions", search.suggestions, false);
    view->songSearch = layout.inputHolder->AddComponent<game::SongSearch>(
        search,
        [controller](const QString& input, int limit) { return controller->SearchTracks(input, limit); });
    search.submitButton->OnClicked.Subscribe(controller, [controller] { controller->SubmitAndAddAnswer(); });

    game::PlayArea::Layout play;
    Element* bar = Child("PlayArea", canvas);
    play.playBar = With<engine::ui::Slider>("PlayBar", bar);
    play.skipBar = With<engine::ui::Slider>("SkipBar", bar);
    play.playBar->SetMaxValue(config.durations.isEmpty() ? game::GameController::MAX_DURATION
                                                         : config.durations.last());
    play.skipBar->SetMaxValue(play.playBar->GetMaxValue());
    play.skipBar->SetValue(game::SongStreamer::INITIAL_DURATION);
    play.currentTimeText = With<Label>("CurrentTime", bar);
    play.endTimeText = With<Label>("EndTime", bar);
    play.playIcon = Child("PlayIcon", bar);
    play.playingIcon = Child("PlayingIcon", bar, false);
    play.dividers = Child("Dividers", bar);
    play.playButton = With<Button>("Play", bar);
    // A mark at the end of every guess's snippet but the last.
    play.dividerTimes.append(game::SongStreamer::INITIAL_DURATION);
    for (qsizetype i = 1; i + 1 < config.durations.size(); ++i) play.dividerTimes.append(config.durations[i]);
    view->playArea = bar->AddComponent<game::PlayArea>(play, controller);

    game::Results::Layout results;
    Element* panel = Child("Results", canvas, false);
    results.songText = With<Label>("Song", panel);
    results.artistText = With<Label>("Artist", panel);
    results.image = With<engine::ui::Image>("Artwork", panel);
    std::tie(results.favouriteToggle, results.favouriteButton) = MakeHeart(panel);
    results.resultsText = With<Label>("Headline", panel);
    results.feedbackText = With<Label>("Feedback", panel);
    Element* pips = Child("Pips", panel);
    for (int i = 0; i < game::GameController::GUESS_COUNT; ++i)
        results.guessPips.append(With<engine::ui::Image>("Pip", pips));
    results.openButton = With<Button>("Open", panel);
    results.shareButton = With<Button>("Share", panel);
    results.wonFeedback = config.wonFeedback;
    results.lostFeedback = config.lostFeedback;
    results.shareLink = config.shareLink;
    view->results = panel->AddComponent<game::Results>(
        results, game::Results::Services{manager, services.shell.urls, {}}, controller);
    controller->SetViews({streamer, view->songSearch, view->results, view->playArea});
    return view;
}

}  // namespace

void RegisterScreens(engine::SceneManager& scenes, CoreServices services) {
    scenes.Register(QString::fromLatin1(CORE_SCENE),
                    {[services](engine::Scene& scene) { return BuildCore(scene, services); },
                     Qml("CoreScreen.qml"), CORE_SORT_ORDER});
    scenes.Register(
        shell::GameManager::MENU_SCENE,
        {[services](engine::Scene& scene) { return BuildMenu(scene, services); }, Qml("MenuScreen.qml"), 0});
    scenes.Register(
        shell::GameManager::GAME_SCENE,
        {[services](engine::Scene& scene) { return BuildGame(scene, services); }, Qml("GameScreen.qml"), 10});
}

}  // namespace app

/*
 * Builds the element trees of the core, menu and game screens and registers each builder with its
 * QML file and sort order. Components are generally made leaves first: a builder fills a Layout
 * with child widgets, then adds the component that takes it, and finally returns the typed root
 * that QML reads. The builders share one ScreenContext, and BuildCore is the one that gives it its
 * dialogs, navigator host and music manager. Inside the game screen the controller is made before
 * its views, which take a pointer to it, and SetViews then links it back to them.
 */
#include "app/screens.h"

#include "app/corescreen.h"
#include "engine/element.h"
#include "engine/ui/components.h"
#include "shell/credits.h"
#include "shell/gamemanager.h"
#include "shell/howtoplay.h"
#include "shell/menumarkers.h"
#include "shell/modalwindow.h"
#include "shell/review.h"
#include "shell/settingsview.h"
#include "shell/stats.h"

#include <tuple>
#include <utility>

using engine::Element;
using engine::ui::Button;
using engine::ui::Label;

namespace app {
namespace {

// Above the menu and the game: the load screen, the dimmer and the dialog cover them.
constexpr int CORE_SORT_ORDER = 100;
// The menu's layout: the hide-completed switch, and the bottom bar's underline.
constexpr double SWITCH_KNOB_OFFSET = 11;
constexpr double SWITCH_TRANSITION_TIME = 0.2;
constexpr double BAR_TRANSITION_TIME = 0.3;
constexpr double BAR_SCALE_MULTIPLIER = 1.6;

// The name is appended to the module's resource folder, so Qml("MenuScreen.qml") gives
// qrc:/qt/qml/Tunefox/Ui/MenuScreen.qml. A file missing from the resources is not noticed here.
QUrl Qml(const char* file) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Tunefox/Ui/") + QString::fromLatin1(file));
}

// The active state is set before the element is returned, so a component the caller adds to a
// hidden element is added while that element is already inactive.
Element* Child(const char* name, Element* parent, bool active = true) {
    Element* element = Element::Create(QString::fromLatin1(name), parent);
    element->SetActive(active);
    return element;
}

// Makes a child element and hands back its component rather than the element; callers that need
// the element, to nest more under it, go through GetElement(). It passes no arguments, so T must
// be constructible without them.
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
    // Only the width is zero; height and depth keep their full scale, so unfolding the heart needs
    // a change in x alone.
    filled->SetScale(QVector3D(0, 1, 1));
    // The button comes first and the heart second, the order in which callers std::tie the pair
    // into their layouts.
    return {toggle, heart->AddComponent<colour::FavouriteButton>(outline, filled)};
}

// A statistics view's figures on `figures` and its chart on `chart`: one slot per counter, its bar anchored
// to the slot's foot, with the count written on it.
shell::Stats::Layout MakeStats(Element* figures, Element* chart) {
    // `figures` and `chart` may be the same element, as for the all-time and the playlist
    // statistics. Today's statistics pass two, so that the chart can be folded away while the
    // figures stay.
    shell::Stats::Layout stats;
    stats.titleText = With<Label>("Title", figures);
    stats.gamesPlayedText = With<Label>("GamesPlayed", figures);
    stats.gamesWonText = With<Label>("GamesWon", figures);
    stats.winPercentageText = With<Label>("WinPercentage", figures);
    Element* bars = Child("Bars", chart);
    // Bars are appended in counter order, so the bar at index i belongs to counter i and there are
    // exactly COUNTERS of them.
    for (int i = 0; i < Saves::RecordData::COUNTERS; ++i) {
        auto* bar = With<Label>("Bar", Child("Slot", bars));
        // Both anchors have y 0 while x runs from 0 to 1: the bar follows the full width of its
        // slot and gets no height from the anchors.
        bar->GetElement()->SetAnchorMin(QPointF(0, 0));
        bar->GetElement()->SetAnchorMax(QPointF(1, 0));
        stats.bars.append(bar);
    }
    return stats;
}

// Works in two stages: first the tree with the load screen, windows, dialog and managers, then the
// wiring of the finished parts into the shared context. Moving a Bind call up would hand over
// members of the view that are still null.
engine::Behaviour* BuildCore(engine::Scene& scene, const CoreServices& services) {
    shell::ScreenContext& context = *services.context;
    Element* canvas = Element::CreateRoot(QStringLiteral("CoreCanvas"), &scene);
    // The view is added first so that the parts can be stored in it as they are made. QML sees
    // these members as CONSTANT properties, without a change signal, so they have to be filled
    // before the builder returns.
    auto* view = canvas->AddComponent<CoreScreen>();

    Element* loadScreen = Element::Create(QStringLiteral("LoadScreen"), canvas);
    Element* loadingBar = Child("LoadingBar", loadScreen, false);
    // The component sits on the load screen's element, which stays active; only the bar below it
    // starts hidden.
    view->loadScreen = loadScreen->AddComponent<shell::LoadScreen>(
        loadingBar, With<engine::ui::Image>("Fill", loadingBar), With<Label>("Text", loadingBar));
    view->dimmer = Child("Dimmer", canvas, false);

    Element* windows = Child("Windows", canvas);
    // Makes one hidden element per registration, in list order, and the frames are appended to the
    // model in that same order, which is the order they are drawn in.
    for (const WindowRegistration& registration : ShellWindows()) {
        // The name passes through qPrintable and is read back as Latin-1 in Child, so window names
        // should stay plain ASCII.
        Element* element = Child(qPrintable(registration.info.name), windows, false);
        // The frame and its close button have to exist before the window's own builder runs, since
        // that builder receives the frame and may subscribe to the button, as the how-to-play
        // window does.
        auto* frame =
            element->AddComponent<shell::ShellWindow>(registration.info, With<Button>("Close", element));
        // A registration without a builder leaves its frame without a view.
        if (registration.build) frame->SetView(registration.build(*element, *frame, services));
        view->windows.Append(frame);
    }

    // The colours QML's Theme draws every screen in, following the player's theme.
    view->palette =
        Child("Theme", canvas)
            ->AddComponent<colour::ThemePalette>(
                services.themes, Theme::None, colour::ThemeServices{&context.Player(), &context.OnUIRefresh});

    // Starts hidden like the windows, but is kept apart from their list: the dialogs get it
    // through Bind, not AddWindow.
    Element* dialog = Child("ModalWindow", canvas, false);
    shell::ModalWindow::Layout window;
    window.titleText = With<Label>("Title", dialog);
    window.bodyText = With<Label>("Body", dialog);
    window.confirmButton = With<Button>("ConfirmButton", dialog);
    window.confirmButtonText = With<Label>("Text", window.confirmButton->GetElement());
    window.closeButton = With<Button>("CloseButton", dialog);
    view->modalWindow = dialog->AddComponent<shell::ModalWindow>(window);
    view->dialogLinks =
        window.bodyText->GetElement()->AddComponent<shell::TMPLinkClicker>(window.bodyText, context);

    auto* music =
        Element::Create(QStringLiteral("MusicManager"), canvas)
            ->AddComponent<AppleMusic::AppleMusicManager>(
                MusicManager::Services{&context.Playlists(), services.transport, context.DialogShower()},
                services.catalogue);
    // Unlike the manager above, this one is not handed to the context, so GetMusicManager() does
    // not return it.
    Element::Create(QStringLiteral("SpotifyManager"), canvas)
        ->AddComponent<Spotify::SpotifyManager>(
            Spotify::SpotifyManager::Services{services.transport, context.DialogShower(), {}},
            services.secondService);

    context.SetMusicManager(music);
    // Waits until the dimmer, the dialog and all frames exist. The model hands out plain QObjects,
    // but only ShellWindow frames were appended to it, so the casts below cannot give null.
    context.GetDialogs().Bind(view->dimmer, view->modalWindow);
    for (QObject* frame : view->windows.Objects())
        context.GetDialogs().AddWindow(qobject_cast<shell::ShellWindow*>(frame));
    context.GetNavigator().Bind(canvas->AddComponent<shell::NavigatorHost>(), view->loadScreen);
    auto* manager = canvas->AddComponent<shell::GameManager>(context);
    // The review window was built before the game manager existed, so its flow is connected only
    // now. For a window with another kind of view, or with none, the cast gives null and the
    // window is passed over.
    for (QObject* frame : view->windows.Objects()) {
        if (auto* review = qobject_cast<shell::Review*>(qobject_cast<shell::ShellWindow*>(frame)->View()))
            review->SetReviewFlow([manager] { manager->TryShowReview(); });
    }
    // The music manager is passed as a function, so each call gets the one the context holds at
    // that moment. The context is captured by reference and has to outlive this component.
    canvas->AddComponent<engagement::NotificationManager>(
        services.notificationChannel,
        engagement::NotificationManager::Services{context.GetDevices().notifications, services.transport,
                                                  services.dataFolder, services.pictureWriter,
                                                  &context.Player(), &context.Playlists(),
                                                  [&context] { return context.GetMusicManager(); }});
    return view;
}

// One playlist card: artwork over its palette colours, title, count, description, heart, completed overlay.
menu::Playlist* MakeCard(Element* holder, shell::ScreenContext& context, menu::PaletteQueue* palettes) {
    // The one maker for the featured, home, favourites and search cards, so a change here reaches
    // all of them. The caller's holder decides where the card goes, and all cards share the menu's
    // single palette queue.
    Element* element = Child("Playlist", holder);
    menu::Playlist::Layout card;
    // The button is on the card's own element rather than on a child, so it stands for the whole
    // card; the heart has a separate button on its own child element.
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
    // Added last because the component takes the layout with every part already filled in.
    return element->AddComponent<menu::Playlist>(card, context, palettes);
}

// The settings screen: the search switch, the row of theme toggles (each over a sample of its theme), the
// buttons, and the opt-out.
shell::Settings* MakeSettings(Element* screen, shell::ScreenContext& context,
                              const colour::ThemeColours& themes) {
    shell::Settings::Layout settings;
    Element* spotify = Child("SpotifySearch", screen);
    settings.spotifyButton = spotify->AddComponent<Button>();
    Element* knob = Child("Handle", spotify);
    // Starts at x -11, the off position, using the same offset constant as the hide-completed
    // switch so that both switches travel equally far.
    knob->SetAnchoredPosition(QPointF(-SWITCH_KNOB_OFFSET, 0));
    settings.spotifyToggle = spotify->AddComponent<colour::ToggleButton>(colour::ToggleButton::Layout{
        knob, Child("Fill", spotify), Child("Gradient", spotify), false, SWITCH_TRANSITION_TIME});

    const colour::ThemeServices themeServices{&context.Player(), &context.OnUIRefresh};
    Element* row = Child("Themes", screen);
    auto* group = row->AddComponent<engine::ui::ToggleGroup>();
    // The position in this array is also the index into themeToggles and themeSamples: index 1 is
    // Premium in all three. A theme added here needs room in both of those arrays.
    const Theme rowThemes[] = {Theme::Standard, Theme::Premium, Theme::Lifetime};
    for (std::size_t i = 0; i < std::size(rowThemes); ++i) {
        Element* element = Child(qPrintable(ThemeName(rowThemes[i])), row);
        element->AddComponent<engine::ui::Toggle>()->SetGroup(group);
        Element* outline = Child("Outline", element);
        settings.themeToggles[i] =
            element->AddComponent<colour::ThemeToggle>(rowThemes[i], outline, themeServices);
        // Each sample is bound to the fixed theme of its toggle, whereas the core screen's palette
        // is made with Theme::None and follows the player's choice.
        settings.themeSamples[i] =
            Child("Sample", element)->AddComponent<colour::ThemePalette>(themes, rowThemes[i], themeServices);
    }

    settings.creditsButton = With<Button>("Credits", screen);
    settings.faqButton = With<Button>("Faq", screen);
    settings.howToPlayButton = With<Button>("HowToPlay", screen);
    settings.privacyPolicyButton = With<Button>("PrivacyPolicy", screen);
    settings.contactButton = With<Button>("Contact", screen);
    settings.clearFavouritesButton = With<Button>("ClearFavourites", screen);
    settings.optOutButton = With<Button>("OptOut", screen);
    return screen->AddComponent<shell::Settings>(settings, context);
}

// The menu's favourites, search and settings screens and its two bars. The home screen is made first.
void BuildMenuViews(Element* canvas, Element* homeScreen, MenuScreen& view, shell::ScreenContext& context,
                    menu::PaletteQueue* palettes, const colour::ThemeColours& themes) {
    // Copies of this function stay in the layouts and are called after BuildMenuViews has
    // returned. That works because capturing a reference parameter by reference refers to the
    // ScreenContext itself, which must therefore outlive the cards' loaders.
    auto makeCard = [&context, palettes](Element* holder) { return MakeCard(holder, context, palettes); };

    // This screen, search and settings all start hidden; only the home screen starts shown, which
    // matches its first place in the bottom bar.
    Element* favouritesScreen = Child("Favourites", canvas, false);
    menu::FavouritesLoader::Layout favourites;
    favourites.playlistHolder = Child("Playlists", favouritesScreen);
    favourites.tipText = Child("Tip", favouritesScreen, false);
    Element* hideCompleted = Child("HideCompleted", favouritesScreen);
    favourites.hideCompletedButton = hideCompleted->AddComponent<Button>();
    // The switch's knob rests this far left of the centre when off, and as far right when on.
    Element* knob = Child("Handle", hideCompleted);
    knob->SetAnchoredPosition(QPointF(-SWITCH_KNOB_OFFSET, 0));
    favourites.toggleButton = hideCompleted->AddComponent<colour::ToggleButton>(colour::ToggleButton::Layout{
        knob, Child("Fill", hideCompleted), Child("Gradient", hideCompleted), false, SWITCH_TRANSITION_TIME});
    Element* refresh = Child("Refresh", favouritesScreen);
    favourites.refreshButton = refresh->AddComponent<Button>();
    favourites.refreshIcon = Child("Icon", refresh);
    favourites.makeCard = makeCard;
    // The menu's root stays shown while the player is on another of its screens.
    favourites.requestHost = &view;
    view.favourites = favouritesScreen->AddComponent<menu::FavouritesLoader>(favourites, context);

    Element* searchScreen = Child("Search", canvas, false);
    menu::PlaylistSearch::Layout search;
    search.inputField = With<engine::ui::InputField>("SearchBox", searchScreen);
    search.gridButton = With<Button>("GridLayout", searchScreen);
    search.verticalButton = With<Button>("VerticalLayout", searchScreen);
    search.gridHolder = Child("Grid", searchScreen);
    search.verticalHolder = Child("Vertical", searchScreen);
    search.tipText = Child("Tip", searchScreen);
    // The grid and the vertical list get the same card tree; on this side they differ only in the
    // holder the cards are put in.
    search.makeGridCard = makeCard;
    search.makeVerticalCard = makeCard;
    view.search = searchScreen->AddComponent<menu::PlaylistSearch>(search, context);

    Element* settingsScreen = Child("Settings", canvas, false);
    view.settings = MakeSettings(settingsScreen, context, themes);

    Element* top = Child("TopBar", canvas);
    menu::TopBar::Layout topBar;
    topBar.streakButton = With<Button>("Streak", top);
    // The overlay and the streak text are children of the streak button, so they belong to it and
    // not to the bar directly.
    topBar.streakOverlay = Child("StreakOverlay", topBar.streakButton->GetElement());
    topBar.streakText = With<Label>("StreakText", topBar.streakButton->GetElement());
    topBar.statsButton = With<Button>("Stats", top);
    view.topBar = top->AddComponent<menu::TopBar>(topBar, context);

    Element* bottom = Child("BottomBar", canvas);
    menu::BottomBar::Layout bar;
    // Screens and buttons are paired by position: index 2 is Search in both lists. A screen added
    // to one needs its button at the same place in the other. The bar is built last because it
    // needs all four screens.
    bar.screens = {homeScreen, favouritesScreen, searchScreen, settingsScreen};
    bar.buttons = {With<Button>("Home", bottom), With<Button>("Favourites", bottom),
                   With<Button>("Search", bottom), With<Button>("Settings", bottom)};
    bar.underline = Child("Underline", bottom);
    bar.transitionTime = BAR_TRANSITION_TIME;
    bar.transitionScaleMultiplier = BAR_SCALE_MULTIPLIER;
    view.bottomBar = bottom->AddComponent<menu::BottomBar>(bar, context);
}

engine::Behaviour* BuildMenu(engine::Scene& scene, const CoreServices& services) {
    shell::ScreenContext& context = *services.context;
    Element* canvas = Element::CreateRoot(QStringLiteral("MenuCanvas"), &scene);
    canvas->AddComponent<shell::CanvasRegister>(context);
    auto* view = canvas->AddComponent<MenuScreen>();
    // Made before any card, since every card is given this pointer.
    auto* palettes = canvas->AddComponent<menu::PaletteQueue>();

    // The home screen, the first of the four the bottom bar switches between.
    Element* homeScreen = Child("Home", canvas);
    Element* featured = Child("Featured", homeScreen);
    // The featured card is made once here and handed over finished, while the home list gets a
    // maker and creates its own cards.
    view->featured = featured->AddComponent<menu::PlaylistFeatured>(
        MakeCard(featured, context, palettes), services.home.featuredPlaylistIds, context);

    menu::PlaylistLoader::Layout home;
    home.playlistHolder = Child("Playlists", homeScreen);
    // The group is created even when the configuration turns it off; it is then merely inactive,
    // so the loader still gets a valid holder and info button.
    home.leavingSoonPlaylistHolder = Child("LeavingSoon", homeScreen, services.home.showLeavingSoon);
    home.leavingSoonInfoButton = With<Button>("Info", home.leavingSoonPlaylistHolder);
    // Ends the load screen each time the menu is shown once the list has loaded.
    home.loadedMarker = Child("Loaded", canvas, false);
    home.loadedMarker->AddComponent<shell::LoadingComplete>(context);
    home.makeCard = [&context, palettes](Element* holder) { return MakeCard(holder, context, palettes); };
    // The loader sits on the canvas, not on the home screen's element, so it is not on the element
    // the bottom bar switches away from.
    view->home = canvas->AddComponent<menu::PlaylistLoader>(
        home,
        menu::PlaylistLoader::Config{services.home.useServerPlaylists, services.playlistListUrl,
                                     services.home.playlistIds, services.home.leavingSoonPlaylistIds},
        context, services.transport);

    BuildMenuViews(canvas, homeScreen, *view, context, palettes, services.themes);
    return view;
}

// The parts depend on each other in a circle: streamer, play area and results need the controller,
// and the controller needs them. The controller is therefore made first, without them, and is
// given them at the very end.
engine::Behaviour* BuildGame(engine::Scene& scene, const CoreServices& services) {
    shell::ScreenContext& context = *services.context;
    const game::GameConfig& config = services.game;
    Element* canvas = Element::CreateRoot(QStringLiteral("GameCanvas"), &scene);
    auto* view = canvas->AddComponent<GameScreen>();
    // The screen's root keeps the colour set: the rows and pips colour themselves from it.
    view->colours = std::make_unique<game::GuessColourDefinition>(config.skippedColour, config.wrongColour,
                                                                  config.partialColour, config.correctColour);
    // A plain pointer for sharing; the set is owned by the view, so rows and controller must not
    // use it once the view is gone.
    const game::GuessColourDefinition* colours = view->colours.get();

    game::GameController::Layout layout;
    layout.titleText = With<Label>("Title", canvas);
    layout.backButton = With<Button>("Back", canvas);
    layout.guessHolder = Child("Guesses", canvas);
    // Adds one row per possible guess, appended in order so that the first guess is at index 0.
    // Picture and text start hidden, leaving an unused row empty.
    for (int i = 0; i < game::GameController::GUESS_COUNT; ++i) {
        Element* row = Child("Guess", layout.guessHolder);
        auto* image = With<engine::ui::Image>("Feedback", row, false);
        auto* text = With<Label>("Text", row, false);
        layout.guesses.append(row->AddComponent<game::Guess>(image, text, colours));
    }
    // The skip button, the answer box, the submit button and the suggestions all sit under this
    // holder, so hiding it puts away everything used for answering at once.
    layout.inputHolder = Child("Input", canvas);
    layout.skipButton = With<Button>("Skip", layout.inputHolder);
    layout.playAgainButton = With<Button>("PlayAgain", canvas, false);
    layout.durations = config.durations;
    auto* controller = canvas->AddComponent<game::GameController>(layout, colours, context);
    view->controller = controller;

    // Every build of the screen asks the context for a new audio player, and the streamer takes
    // ownership of the manager around it.
    auto* streamer = canvas->AddComponent<game::SongStreamer>(
        std::make_unique<game::AudioManager>(context.CreateAudioPlayer()), context, controller);
    view->streamer = streamer;

    game::SongSearch::Layout search;
    search.inputField = With<engine::ui::InputField>("AnswerBox", layout.inputHolder);
    search.submitButton = With<Button>("Submit", layout.inputHolder);
    search.suggestions = Child("Suggestions", layout.inputHolder, false);
    search.scrollRect = With<engine::ui::ScrollRect>("Scroll", search.suggestions);
    // The suggestions go straight onto the scroll area's own element; there is no separate content
    // element.
    search.suggestionHolder = search.scrollRect->GetElement();
    search.noSuggestions = Child("NoSuggestions", search.suggestions, false);
    // The search box gets a lookup function instead of the controller itself: text and a limit go
    // in, the controller's matches come out.
    view->songSearch = layout.inputHolder->AddComponent<game::SongSearch>(
        search,
        [controller](const QString& input, int limit) { return controller->SearchTracks(input, limit); });
    search.submitButton->OnClicked.Subscribe(controller, [controller] { controller->SubmitAndAddAnswer(); });

    game::PlayArea::Layout play;
    Element* bar = Child("PlayArea", canvas);
    play.playBar = With<engine::ui::Slider>("PlayBar", bar);
    play.skipBar = With<engine::ui::Slider>("SkipBar", bar);
    // The bar ends at the last snippet length, or at MAX_DURATION when the configuration lists
    // none, because last() must not be called on an empty list.
    play.playBar->SetMaxValue(config.durations.isEmpty() ? game::GameController::MAX_DURATION
                                                         : config.durations.last());
    // Both bars need the same scale, or equal times would stand at different places on them. The
    // value is set after the maximum so that it is placed on the final scale.
    play.skipBar->SetMaxValue(play.playBar->GetMaxValue());
    play.skipBar->SetValue(game::SongStreamer::INITIAL_DURATION);
    play.currentTimeText = With<Label>("CurrentTime", bar);
    play.endTimeText = With<Label>("EndTime", bar);
    play.playIcon = Child("PlayIcon", bar);
    play.playingIcon = Child("PlayingIcon", bar, false);
    play.dividers = Child("Dividers", bar);
    play.playButton = With<Button>("Play", bar);
    play.silentNotice = With<Label>("SilentNotice", bar, false);
    // A mark at the end of every guess's snippet but the last.
    play.dividerTimes.append(game::SongStreamer::INITIAL_DURATION);
    // The first mark is INITIAL_DURATION, not the first configured length, so the loop starts at
    // index 1, and it stops before the last. Six durations give the initial mark and those at
    // indices 1 to 4, five in all; with two or fewer the loop adds nothing and the single mark
    // remains.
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
    // Uses the same count as the guess rows, so the pip at index i stands for the row at index i.
    for (int i = 0; i < game::GameController::GUESS_COUNT; ++i)
        results.guessPips.append(With<engine::ui::Image>("Pip", pips));
    results.openButton = With<Button>("Open", panel);
    results.shareButton = With<Button>("Share", panel);
    results.nextTrackText = With<Label>("NextTrack", panel);
    results.noticeText = With<Label>("Notice", panel);
    results.wonFeedback = config.wonFeedback;
    results.lostFeedback = config.lostFeedback;
    results.shareLink = config.shareLink;
    view->results =
        panel->AddComponent<game::Results>(results, game::Results::Services{&context, {}}, controller);
    // The playlist's own results, under its name.
    Element* stats = Child("Stats", panel);
    view->stats = stats->AddComponent<shell::Stats>(MakeStats(stats, stats), context);
    // Closes the circle: the controller has no views until this call, so it has to come after all
    // four are made and before the screen is returned.
    controller->SetViews({streamer, view->songSearch, view->results, view->playArea});
    return view;
}

}  // namespace

// Makes a fresh list on each call. The builders capture nothing and receive the services only when
// run, so the list can be read without a context. To add a window, add an entry; its position
// decides where it is drawn among the others.
std::vector<WindowRegistration> ShellWindows() {
    using shell::ShellWindow;
    const QString close = QStringLiteral("Close");
    return {
        {ShellWindow::Info{shell::windows::HOW_TO_PLAY, QStringLiteral("How to Play"), close,
                           Qml("HowToPlayWindow.qml")},
         [](Element& window, ShellWindow& frame, const CoreServices& services) -> QObject* {
             shell::HowToPlay::Layout layout;
             Element* pages = Child("Pages", &window);
             // The layout's own array fixes the number of pages. Names count from one and are
             // padded to two digits, so index 0 gives Info01 and index 9 would give Info10.
             for (std::size_t i = 0; i < layout.pages.size(); ++i)
                 layout.pages[i] =
                     Element::Create(QStringLiteral("Info%1").arg(i + 1, 2, 10, QLatin1Char('0')), pages);
             layout.backButton = With<Button>("Back", &window);
             layout.nextButton = With<Button>("Next", &window);
             layout.playButton = With<Button>("Play", &window);
             auto* howTo = window.AddComponent<shell::HowToPlay>(layout, *services.context);
             // Closed before the last page, it counts as seen too: it opens by itself only for a new player.
             frame.CloseButton()->OnClicked.Subscribe(howTo, [howTo] { howTo->SetSeen(); });
             return howTo;
         }},
        {ShellWindow::Info{shell::windows::STATS, QStringLiteral("Statistics"), close,
                           Qml("StatsWindow.qml")},
         [](Element& window, ShellWindow&, const CoreServices& services) -> QObject* {
             shell::ScreenContext& context = *services.context;
             auto* view = window.AddComponent<shell::StatsWindowView>();
             Element* all = Child("AllTime", &window);
             view->stats = all->AddComponent<shell::Stats>(MakeStats(all, all), context);

             shell::TodaysStats::Layout today;
             today.todaysStatsContainer = Child("Today", &window);
             // The collapsed height goes together with the expanded part being created hidden
             // below; if one start state changes, the other has to follow.
             today.todaysStatsContainer->SetPreferredHeight(shell::TodaysStats::COLLAPSED_HEIGHT);
             today.headerButton = With<Button>("Header", today.todaysStatsContainer);
             today.dropdownArrow = Child("Arrow", today.headerButton->GetElement());
             today.expandedContainer = Child("Expanded", today.todaysStatsContainer, false);
             // The figures go on the container and the chart on the expanded part, so folding
             // hides only the chart.
             today.stats = MakeStats(today.todaysStatsContainer, today.expandedContainer);
             view->today = today.todaysStatsContainer->AddComponent<shell::TodaysStats>(today, context);
             return view;
         }},
        {ShellWindow::Info{shell::windows::STREAK, QStringLiteral("Streak"), close, Qml("StreakWindow.qml")},
         [](Element& window, ShellWindow&, const CoreServices& services) -> QObject* {
             return window.AddComponent<shell::StreakWindow>(With<Label>("Current", &window),
                                                             With<Label>("Best", &window), *services.context);
         }},
        {ShellWindow::Info{shell::windows::CREDITS, QStringLiteral("Credits"), close,
                           Qml("CreditsWindow.qml")},
         [](Element& window, ShellWindow&, const CoreServices& services) -> QObject* {
             return window.AddComponent<shell::Credits>(With<Button>("ProviderLink", &window),
                                                        *services.context);
         }},
        {ShellWindow::Info{shell::windows::REVIEW, QStringLiteral("Enjoying Tunefox?"),
                           QStringLiteral("Not now"), Qml("ReviewWindow.qml")},
         [](Element& window, ShellWindow&, const CoreServices& services) -> QObject* {
             // The view has no review flow yet at this point; BuildCore sets it once the game
             // manager exists.
             return window.AddComponent<shell::Review>(With<Button>("Positive", &window),
                                                       With<Button>("Negative", &window), *services.context);
         }},
    };
}

// Each builder keeps its own copy of the services, so it can run long after this call and more
// than once. The copies still share the pointers inside, so the context and the transport have to
// outlive the registrations.
void RegisterScreens(engine::SceneManager& scenes, CoreServices services) {
    scenes.Register(QString::fromLatin1(CORE_SCENE),
                    {[services](engine::Scene& scene) { return BuildCore(scene, services); },
                     Qml("CoreScreen.qml"), CORE_SORT_ORDER});
    scenes.Register(
        shell::Navigator::MENU_SCENE,
        {[services](engine::Scene& scene) { return BuildMenu(scene, services); }, Qml("MenuScreen.qml"), 0});
    // Sort order 10 puts the game above the menu's 0 and still below the core screen's 100.
    scenes.Register(
        shell::Navigator::GAME_SCENE,
        {[services](engine::Scene& scene) { return BuildGame(scene, services); }, Qml("GameScreen.qml"), 10});
}

}  // namespace app

/*
 * Runs the application's start-up and its review flow as routines that wait across frames. Start
 * first routes unhandled errors to the error dialog, then StartUp probes the network, repeating
 * the connection dialog until a probe succeeds, and hands over to Boot for the menu and the
 * how-to-play window. The review flow stands apart: it asks for a ticket, launches with it, and
 * falls back to the store page on failure.
 */
#include "shell/gamemanager.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "saves/playersave.h"

namespace shell {
namespace {

// A probe in flight: aborted when the start-up goes, so that it cannot call back into a freed routine.
struct ProbeRun {
    std::shared_ptr<bool> answered = std::make_shared<bool>(false);
    std::function<void()> abort;

    void Start(platform::Probe& probe) {
        Stop();
        // Each probe gets its own flag, which its callback shares. A late answer to an earlier
        // probe sets only the old flag, which nobody reads any more.
        answered = std::make_shared<bool>(false);
        // Answers are combined with "or", so a later false cannot undo a true.
        abort = probe.Start([answered = answered](bool answer) { *answered = *answered || answer; });
    }
    void Stop() {
        // The abort function is emptied before it is called, so a second Stop, such as the
        // destructor's, does nothing.
        if (auto stop = std::exchange(abort, nullptr)) stop();
    }
    ~ProbeRun() { Stop(); }
};

}  // namespace

GameManager::GameManager(ScreenContext& context) : _context(context) {}

GameManager::~GameManager() = default;

void GameManager::Start() {
    // Whatever the engine's boundary caught reaches the player as the error dialog.
    _errors = GetRuntime()->OnUnhandledError.Subscribe(
        [this](const QString&, const QString& message) { _context.GetDialogs().ShowError(message); });
    // The routine starts after the subscription, so that an error in its first steps already has a
    // listener.
    StartRoutine(StartUp());
}

engine::Routine<> GameManager::StartUp() {
    // The stores were loaded by the app before the core screen was built.
    const ScreenContext::Devices& devices = _context.GetDevices();
    if (devices.createReviewClient) _reviewManager = devices.createReviewClient();
    if (!_context.IsInternetReachable()) _context.GetDialogs().ShowConnectionIssueWindow();
    if (devices.probe) {
        ProbeRun probe;
        probe.Start(*devices.probe);
        // So that the first repeat of the dialog comes five seconds after start.
        double timer = PROBE_PERIOD - PROBE_FIRST_DIALOG;
        // A false answer doesn't end the wait; the next probe starts only when the period is over.
        while (!*probe.answered) {
            co_await engine::NextFrame();
            timer += GetRuntime()->Loop().DeltaTime();
            // The timer starts at 15 - 5 = 10, so it trips once more than 5 seconds of frame time
            // have passed; after the reset it takes more than 15.
            if (timer > PROBE_PERIOD) {
                timer = 0;
                _context.GetDialogs().ShowConnectionIssueWindow();
                probe.Start(*devices.probe);
            }
        }
    }
    Boot();
}

void GameManager::Boot() {
    // The network answered: a connection dialog still up is stale.
    _context.GetDialogs().CloseConnectionIssueWindow();
    const auto& loaded = GetRuntime()->Scenes().GetLoaded();
    // The menu is loaded only when the core scene is the sole one, so a screen that is already
    // loaded stays as it is.
    if (loaded.size() == 1 && loaded.first()->GetName() == Navigator::CORE_SCENE)
        _context.GetNavigator().LoadMenu();
    // For a player who has seen it this is a close request, which still runs the daily check and
    // lets a waiting window open.
    _context.GetDialogs().ShowWindow(windows::HOW_TO_PLAY, !_context.Player().Get().SeenHowToPlay);
}

void GameManager::OnApplicationFocus(bool hasFocus) {
    if (hasFocus && _context.GetNavigator().IsCoreLoaded()) _context.CheckToday();
}

void GameManager::TryShowReview() {
    StartRoutine(ReviewFlow());
}

// An empty error string means success in both steps. Without a review client the store page opens
// at once.
engine::Routine<> GameManager::ReviewFlow() {
    auto openStore = [this] { _context.OpenUrl(_context.GetSettings().StorePageUrl()); };
    if (!_reviewManager) {
        openStore();
        co_return;
    }
    using Requested = std::pair<QString, platform::ReviewClient::Ticket>;
    auto request = engine::WaitFor<Requested>([this](engine::Completer<Requested> done) {
        done.OnAbandon(_reviewManager->RequestReviewFlow(
            [done](const QString& error, platform::ReviewClient::Ticket ticket) {
                done(Requested{error, ticket});
            }));
    });
    const Requested requested = co_await std::move(request);
    if (!requested.first.isEmpty()) {
        engine::Log::Error(QStringLiteral("Review Error - RequestReviewFlow: ") + requested.first, lcShell());
        openStore();
        co_return;
    }
    _playReviewInfo = requested.second;
    auto launch = engine::WaitFor<QString>([this](engine::Completer<QString> done) {
        // The ticket is held in the member while the launch is pending, and dropped afterwards
        // whether it succeeded or not, so each flow requests its own.
        done.OnAbandon(_reviewManager->LaunchReviewFlow(*_playReviewInfo,
                                                        [done](const QString& error) { done(error); }));
    });
    const QString launchError = co_await std::move(launch);
    _playReviewInfo.reset();
    if (!launchError.isEmpty()) {
        engine::Log::Error(QStringLiteral("Review Error - LaunchReviewFlow: ") + launchError, lcShell());
        openStore();
    }
}

void GameManager::ShowPrivacyPolicy() {
    _context.OpenUrl(_context.GetSettings().PrivacyPolicyUrl());
}

}  // namespace shell

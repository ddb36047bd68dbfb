#pragma once

#include "engine/event.h"
#include "engine/singleton.h"
#include "platform/deviceservices.h"
#include "shell/screencontext.h"

#include <memory>
#include <optional>

namespace shell {

// The application shell, a singleton on the core screen: it starts the app (the network check, then the
// menu and, for a new player, how to play), turns whatever the engine's boundary caught into the error
// dialog, runs the daily check when the app comes back, and runs the review flow. Screens, dialogs, windows
// and the stores are the screen context's (the navigator moves between screens).
class GameManager : public engine::Singleton<GameManager> {
    Q_OBJECT

public:
    // The connection dialog comes this long after start, then every period while no probe answered.
    static constexpr double PROBE_FIRST_DIALOG = 5.0;
    static constexpr double PROBE_PERIOD = 15.0;

    explicit GameManager(ScreenContext& context);
    ~GameManager() override;

    // The in-app review flow; the store page when it cannot run.
    void TryShowReview();
    void ShowPrivacyPolicy();

    // The start-up routine (what Start runs); public for the shell's tests.
    engine::Routine<> StartUp();
    void Boot();

protected:
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    engine::Routine<> ReviewFlow();

    ScreenContext& _context;
    std::unique_ptr<platform::ReviewClient> _reviewManager;
    std::optional<platform::ReviewClient::Ticket> _playReviewInfo;
    engine::Subscription _errors;
};

}  // namespace shell

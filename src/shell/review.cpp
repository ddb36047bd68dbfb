/*
 * Carries out the two answers to the review prompt. Each handler does its own outward step,
 * records the answer through Answered, and then closes the window through the shared dialogs. The
 * positive answer uses the callback given to SetReviewFlow.
 */
#include "shell/review.h"

#include "engine/log.h"
#include "saves/playersave.h"
#include "shell/screencontext.h"

namespace shell {

Review::Review(engine::ui::Button* positiveButton, engine::ui::Button* negativeButton, ScreenContext& context)
    : _positiveButton(positiveButton), _negativeButton(negativeButton), _context(context) {
    Q_ASSERT(_positiveButton && _negativeButton);
    _clicks.push_back(_positiveButton->OnClicked.Subscribe([this] { PositiveReaction(); }));
    _clicks.push_back(_negativeButton->OnClicked.Subscribe([this] { NegativeReaction(); }));
}

void Review::PositiveReaction() {
    // The flow is set after construction and may be empty; the answer is then still recorded and
    // the prompt still closes.
    if (_tryShowReview) {
        _tryShowReview();
    } else {
        engine::Log::Warning(QStringLiteral("No review flow to start"), lcShell());
    }
    Answered(true);
    Close();
}

void Review::NegativeReaction() {
    Answered(false);
    _context.OpenUrl(QUrl(QStringLiteral("mailto:") + _context.GetSettings().SupportMailAddress()));
    Close();
}

void Review::Answered(bool positive) {
    _context.Player().UpdateHasReviewed();
    _context.SendEvent(QStringLiteral("reviewResult"), {{QStringLiteral("reviewOption"), positive}});
}

void Review::Close() {
    // The daily check runs first, as for every window.
    _context.GetDialogs().ShowWindow(windows::REVIEW, false);
}

}  // namespace shell

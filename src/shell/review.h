#pragma once

#include "engine/behaviour.h"
#include "engine/event.h"
#include "engine/ui/components.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace shell {

class ScreenContext;

// The review prompt's two answers. Yes starts the store's review flow, no opens a mail to support (its
// address a setting); either one is the player's answer for good: it is stored, sent as "reviewResult", and
// the prompt closes.
class Review : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built with the core screen's windows")
    Q_PROPERTY(engine::ui::Button* positiveButton MEMBER _positiveButton CONSTANT)
    Q_PROPERTY(engine::ui::Button* negativeButton MEMBER _negativeButton CONSTANT)

public:
    Review(engine::ui::Button* positiveButton, engine::ui::Button* negativeButton, ScreenContext& context);

    // The shell's review flow, which the core screen makes after its windows.
    void SetReviewFlow(std::function<void()> tryShowReview) { _tryShowReview = std::move(tryShowReview); }

    void PositiveReaction();
    void NegativeReaction();

private:
    // Stored and sent.
    void Answered(bool positive);
    void Close();

    engine::ui::Button* _positiveButton;
    engine::ui::Button* _negativeButton;
    ScreenContext& _context;
    std::function<void()> _tryShowReview;
    std::vector<engine::Subscription> _clicks;
};

}  // namespace shell

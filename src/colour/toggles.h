#pragma once

#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/ui/components.h"

#include <QtQml/qqmlregistration.h>

namespace colour {

// An animated on/off switch: the knob slides to the right when on and the fill fades in. It shows the state
// it is handed and stores nothing.
class ToggleButton : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(engine::Element* toggleHandle MEMBER _toggleHandle CONSTANT)
    Q_PROPERTY(engine::Element* fill MEMBER _fill CONSTANT)
    Q_PROPERTY(engine::Element* gradient MEMBER _gradient CONSTANT)
    Q_PROPERTY(bool active READ IsActive NOTIFY activeChanged)

public:
    struct Layout {
        engine::Element* toggleHandle = nullptr;
        engine::Element* fill = nullptr;
        engine::Element* gradient = nullptr;
        bool startEnabled = false;
        double transitionTime = 0.2;
    };

    explicit ToggleButton(const Layout& layout);

    void Transition(bool active, bool snap);
    bool IsActive() const { return _active; }

signals:
    void activeChanged();

protected:
    void Awake() override;

private:
    engine::Element* _toggleHandle;
    engine::Element* _fill;
    engine::Element* _gradient;
    bool _startEnabled;
    double _transitionTime;
    double _handleOffset = 0.0;
    bool _active = false;
    bool _isSetup = false;
};

// The favourite heart: flips from the outline to the filled heart in two halves (the outline narrows to
// nothing, then the heart widens), and back.
class FavouriteButton : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(engine::Element* outline MEMBER _outline CONSTANT)
    Q_PROPERTY(engine::Element* image MEMBER _image CONSTANT)

public:
    static constexpr double DEFAULT_TRANSITION_TIME = 0.15;

    FavouriteButton(engine::Element* outline, engine::Element* image,
                    double transitionTime = DEFAULT_TRANSITION_TIME);

    void Transition(bool active, bool snap);
    bool IsActive() const { return _isActive; }

private:
    engine::Element* _outline;
    engine::Element* _image;
    double _transitionTime;
    bool _isActive = false;
};

}  // namespace colour

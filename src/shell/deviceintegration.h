#pragma once

#include "engine/singleton.h"
#include "platform/displaymetrics.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

namespace engine {
class Element;
namespace ui {
class Label;
}
}  // namespace engine

namespace shell {

class ScreenContext;
class SafeAreaHelper;

// What every safe-area fitter shares: one per run (a singleton of the runtime, so a new run starts clean).
class SafeAreaShared : public engine::Singleton<SafeAreaShared> {
    Q_OBJECT

public:
    // In order of creation; the first one checks the screen every frame.
    QList<QPointer<SafeAreaHelper>> _helpers;
    bool _screenChangeVarsInitialized = false;
    Qt::ScreenOrientation _lastOrientation = Qt::LandscapeOrientation;
    QSizeF _lastResolution{0, 0};
    QRectF _lastSafeArea{0, 0, 0, 0};
    QSizeF _lastScreenSize{0, 0};
};

// Keeps a panel inside the screen's safe area, and fits it again when that area or the screen's size
// changes. On a desktop the safe area is the whole window.
class SafeAreaHelper : public engine::Behaviour {
    Q_OBJECT

public:
    // `panel` may be null (nothing is fitted); `display` must outlive it.
    SafeAreaHelper(engine::Element* panel, platform::DisplayMetrics& display);

    void ApplySafeArea();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CheckScreen(SafeAreaShared& shared);

    engine::Element* _safeAreaTransform;
    platform::DisplayMetrics& _display;
    QPointer<SafeAreaShared> _shared;
};

// Lifts a panel above the on-screen keyboard, with `padding` between them, at every fixed step.
class KeyboardMover : public engine::Behaviour {
    Q_OBJECT

public:
    KeyboardMover(engine::Element* container, double padding, platform::DisplayMetrics& display);

    double Height() const { return _height; }
    double InitialPos() const { return _initialPos; }

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    engine::Element* _container;
    double _padding;
    double _initialPos = 0;
    double _height = 0;
    platform::DisplayMetrics& _display;
};

// Opens the link the player taps in a rich-text label.
class TMPLinkClicker : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added by the screens' builders")

public:
    TMPLinkClicker(engine::ui::Label* text, ScreenContext& context);

    // The links of the label's text, in order: their ids (the addresses).
    QStringList LinkIds() const;
    // With the link under the pointer, as the drawn text reports it (empty: none there).
    Q_INVOKABLE void OnPointerClick(const QString& linkUnderPointer);

private:
    engine::ui::Label* _text;
    ScreenContext& _context;
};

}  // namespace shell

#pragma once

#include "engine/behaviour.h"
#include "engine/event.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

// The ui components that behaviours hold and QML draws. Setters return early when nothing changes.
// In QML, a name that Qt's own modules use too gets the namespace as a prefix (UiImage, UiButton): the
// order of imports then never decides which type a name means. Bases are named in full: Qt 6.4's type
// registrar does not look them up from inside a namespace, and QML tools would miss what is inherited.
namespace engine::ui {

class Image : public engine::Component {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiImage)
    QML_UNCREATABLE("Added to elements from C++")
    // An image URL QML can show ("image://..." for sprites made in C++, or a file/qrc/http URL).
    Q_PROPERTY(QString source READ GetSource WRITE SetSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ GetColor WRITE SetColor NOTIFY colorChanged)
    // How much of the image is drawn, from its left edge (a progress bar's fill): 0 to 1.
    Q_PROPERTY(double fillAmount READ GetFillAmount WRITE SetFillAmount NOTIFY fillAmountChanged)

public:
    QString GetSource() const { return _source; }
    void SetSource(const QString& source);
    QColor GetColor() const { return _color; }
    void SetColor(const QColor& color);
    double GetFillAmount() const { return _fillAmount; }
    void SetFillAmount(double amount);

signals:
    void sourceChanged();
    void colorChanged();
    void fillAmountChanged();

private:
    QString _source;
    QColor _color = Qt::white;
    double _fillAmount = 1.0;
};

class Label : public engine::Component {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiLabel)
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(QString text READ GetText WRITE SetText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ GetColor WRITE SetColor NOTIFY colorChanged)
    Q_PROPERTY(bool richText READ IsRichText WRITE SetRichText NOTIFY richTextChanged)

public:
    QString GetText() const { return _text; }
    void SetText(const QString& text);
    QColor GetColor() const { return _color; }
    void SetColor(const QColor& color);
    bool IsRichText() const { return _richText; }
    void SetRichText(bool richText);

signals:
    void textChanged();
    void colorChanged();
    void richTextChanged();

private:
    QString _text;
    QColor _color = Qt::black;
    bool _richText = false;
};

class Button : public engine::Component {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiButton)
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(bool interactable READ IsInteractable WRITE SetInteractable NOTIFY interactableChanged)

public:
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable);

    // QML forwards presses here; nothing happens while the button is hidden or not interactable.
    Q_INVOKABLE void click() noexcept;

    Event<> OnClicked;

signals:
    void interactableChanged();

private:
    bool _interactable = true;
};

class Toggle;

// At most one toggle of a group is on, unless the group allows none.
class ToggleGroup : public engine::Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")

public:
    ~ToggleGroup() override;
    bool allowSwitchOff = false;

private:
    friend class Toggle;
    void NotifyOn(Toggle* toggle, bool notify);
    QList<Toggle*> _toggles;
};

class Toggle : public engine::Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(bool isOn READ IsOn WRITE SetIsOnFromQml NOTIFY isOnChanged)
    Q_PROPERTY(bool interactable READ IsInteractable WRITE SetInteractable NOTIFY interactableChanged)

public:
    ~Toggle() override;
    bool IsOn() const { return _isOn; }
    // Listeners hear a change whether set by code or by the player.
    void SetIsOn(bool on);
    // Sets the state without telling the listeners (QML still redraws).
    void SetIsOnWithoutNotify(bool on);
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable);
    void SetGroup(ToggleGroup* group);

    // A press from QML.
    Q_INVOKABLE void click() noexcept;

    // Listeners of isOnChanged.
    SignalEvent<Toggle, bool> OnValueChanged{this, &Toggle::isOnChanged};

signals:
    void isOnChanged(bool isOn);
    void interactableChanged();

private:
    friend class ToggleGroup;
    void SetIsOnFromQml(bool on) noexcept;
    bool _isOn = false;
    bool _interactable = true;
    ToggleGroup* _group = nullptr;
};

class InputField : public engine::Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(QString text READ GetText WRITE SetTextFromQml NOTIFY textChanged)
    Q_PROPERTY(bool interactable READ IsInteractable WRITE SetInteractable NOTIFY interactableChanged)

public:
    QString GetText() const { return _text; }
    // Typed or set by code, listeners hear the change.
    void SetText(const QString& text);
    void SetTextWithoutNotify(const QString& text);
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable);

    // Listeners of textChanged.
    SignalEvent<InputField, const QString&> OnValueChanged{this, &InputField::textChanged};
    Event<const QString&> OnSubmit;

    // QML forwards the submit key here.
    Q_INVOKABLE void submit() noexcept;

signals:
    void textChanged(const QString& text);
    void interactableChanged();

private:
    void SetTextFromQml(const QString& text) noexcept;

    QString _text;
    bool _interactable = true;
};

// A bar with a value between its minimum and maximum (the play bar). Drawn only: the player does not drag it.
class Slider : public engine::Component {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiSlider)
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(double value READ GetValue WRITE SetValue NOTIFY valueChanged)
    Q_PROPERTY(double minValue READ GetMinValue WRITE SetMinValue NOTIFY rangeChanged)
    Q_PROPERTY(double maxValue READ GetMaxValue WRITE SetMaxValue NOTIFY rangeChanged)

public:
    double GetValue() const { return _value; }
    // Kept within the range.
    void SetValue(double value);
    double GetMinValue() const { return _minValue; }
    void SetMinValue(double value);
    double GetMaxValue() const { return _maxValue; }
    void SetMaxValue(double value);

signals:
    void valueChanged();
    void rangeChanged();

private:
    double _value = 0.0;
    double _minValue = 0.0;
    double _maxValue = 1.0;
};

// A scrolled list's position: 0 at the top, 1 at the bottom. QML writes it as the player scrolls; code
// moves the list by setting it.
class ScrollRect : public engine::Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(double position READ GetPosition WRITE SetPosition NOTIFY positionChanged)

public:
    double GetPosition() const { return _position; }
    void SetPosition(double position);
    void ScrollToTop() { SetPosition(0.0); }

signals:
    void positionChanged();

private:
    double _position = 0.0;
};

}  // namespace engine::ui

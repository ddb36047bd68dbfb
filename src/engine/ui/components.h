#pragma once

#include "engine/behaviour.h"
#include "engine/event.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

// The ui components that behaviours hold and QML draws. Setters return early when nothing changes.
namespace engine::ui {

class Image : public Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")
    // An image URL QML can show ("image://..." for sprites made in C++, or a file/qrc/http URL).
    Q_PROPERTY(QString source READ GetSource WRITE SetSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ GetColor WRITE SetColor NOTIFY colorChanged)

public:
    QString GetSource() const { return _source; }
    void SetSource(const QString& source);
    QColor GetColor() const { return _color; }
    void SetColor(const QColor& color);

signals:
    void sourceChanged();
    void colorChanged();

private:
    QString _source;
    QColor _color = Qt::white;
};

class Label : public Component {
    Q_OBJECT
    QML_ELEMENT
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

class Button : public Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(bool interactable READ IsInteractable WRITE SetInteractable NOTIFY interactableChanged)

public:
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable);

    // QML forwards presses here; nothing happens while the button is hidden or not interactable.
    Q_INVOKABLE void click();

    Event<> OnClicked;

signals:
    void interactableChanged();

private:
    bool _interactable = true;
};

class Toggle;

// At most one toggle of a group is on, unless the group allows none.
class ToggleGroup : public Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")

public:
    ~ToggleGroup() override;
    bool allowSwitchOff = false;

private:
    friend class Toggle;
    void NotifyOn(Toggle* toggle);
    QList<Toggle*> _toggles;
};

class Toggle : public Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(bool isOn READ IsOn WRITE SetIsOn NOTIFY isOnChanged)
    Q_PROPERTY(bool interactable READ IsInteractable WRITE SetInteractable NOTIFY interactableChanged)

public:
    ~Toggle() override;
    bool IsOn() const { return _isOn; }
    // Raises OnValueChanged on a change, whether set by code or by the player.
    void SetIsOn(bool on);
    // Sets the state without raising OnValueChanged.
    void SetIsOnWithoutNotify(bool on);
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable);
    void SetGroup(ToggleGroup* group);

    // A press from QML.
    Q_INVOKABLE void click();

    Event<bool> OnValueChanged;

signals:
    void isOnChanged();
    void interactableChanged();

private:
    friend class ToggleGroup;
    void Apply(bool on, bool notify);
    bool _isOn = false;
    bool _interactable = true;
    ToggleGroup* _group = nullptr;
};

class InputField : public Component {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Added to elements from C++")
    Q_PROPERTY(QString text READ GetText WRITE SetText NOTIFY textChanged)
    Q_PROPERTY(bool interactable READ IsInteractable WRITE SetInteractable NOTIFY interactableChanged)

public:
    QString GetText() const { return _text; }
    // Typed or set by code, a change raises OnValueChanged.
    void SetText(const QString& text);
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable);

    Event<const QString&> OnValueChanged;
    Event<const QString&> OnSubmit;

    Q_INVOKABLE void submit() { OnSubmit.Raise(_text); }

signals:
    void textChanged();
    void interactableChanged();

private:
    QString _text;
    bool _interactable = true;
};

}  // namespace engine::ui

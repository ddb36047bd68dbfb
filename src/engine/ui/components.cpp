/*
 * Holds the state behind the ui components and carries player input to their listeners. Setters
 * compare before they store and emit only on a real change, so a listener that writes the same
 * value back ends the loop there. Presses, submits and the text and toggle writes from QML run
 * inside Guard. A toggle and its group point at each other with raw pointers, and whichever is
 * destroyed first clears the other's.
 */
#include "engine/ui/components.h"

#include "engine/element.h"
#include "engine/errorboundary.h"

#include <algorithm>

namespace engine::ui {

void Image::SetSource(const QString& source) {
    if (_source == source) return;
    _source = source;
    emit sourceChanged();
}

void Image::SetColor(const QColor& color) {
    if (_color == color) return;
    _color = color;
    emit colorChanged();
}

void Image::SetFillAmount(double amount) {
    // Clamping comes before the comparison: 1.7 on a full image becomes 1.0 and emits nothing.
    amount = std::clamp(amount, 0.0, 1.0);
    if (_fillAmount == amount) return;
    _fillAmount = amount;
    emit fillAmountChanged();
}

void Label::SetText(const QString& text) {
    // QString compares null and empty as equal, so isNull() is checked too and a step from null to
    // "" still counts as a change.
    if (_text == text && _text.isNull() == text.isNull()) return;
    _text = text;
    emit textChanged();
}

void Label::SetColor(const QColor& color) {
    if (_color == color) return;
    _color = color;
    emit colorChanged();
}

void Label::SetRichText(bool richText) {
    if (_richText == richText) return;
    _richText = richText;
    emit richTextChanged();
}

void Button::SetInteractable(bool interactable) {
    if (_interactable == interactable) return;
    _interactable = interactable;
    emit interactableChanged();
}

void Button::click() noexcept {
    AssertMainThread();
    if (!_interactable || !TakesInput()) return;
    Guard("click", this, [this] { OnClicked.Raise(); });
}

ToggleGroup::~ToggleGroup() {
    // Clears the pointer directly, since SetGroup(nullptr) would remove entries from the list
    // being walked.
    for (Toggle* toggle : std::as_const(_toggles)) toggle->_group = nullptr;
}

void ToggleGroup::NotifyOn(Toggle* toggle, bool notify) {
    for (Toggle* other : std::as_const(_toggles)) {
        if (other == toggle || !other->IsOn()) continue;
        if (notify) {
            other->SetIsOn(false);
        } else {
            other->SetIsOnWithoutNotify(false);
        }
    }
}

Toggle::~Toggle() {
    SetGroup(nullptr);
}

void Toggle::SetIsOn(bool on) {
    if (_isOn == on) return;
    _isOn = on;
    // The new state is stored first, so with A on and B pressed, A's listeners hear false while B
    // already reads as on, and B's hear true afterwards. Turning A off does not come back here,
    // because only a toggle going on calls its group.
    if (on && _group) _group->NotifyOn(this, !OnValueChanged.IsSilent());
    emit isOnChanged(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    // SetIsOn passes the silence on to the group, so the toggles it turns off stay quiet too.
    OnValueChanged.Silently([&] { SetIsOn(on); });
}

void Toggle::SetIsOnFromQml(bool on) noexcept {
    if (!TakesInput()) return;
    Guard("toggle", this, [&] { SetIsOn(on); });
}

void Toggle::SetInteractable(bool interactable) {
    if (_interactable == interactable) return;
    _interactable = interactable;
    emit interactableChanged();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (_group == group) return;
    if (_group) _group->_toggles.removeOne(this);
    _group = group;
    if (_group) {
        _group->_toggles.append(this);
        // A toggle that joins while on wins: the others go off and notify, while it emits nothing
        // itself.
        if (_isOn) _group->NotifyOn(this, true);
    }
}

void Toggle::click() noexcept {
    AssertMainThread();
    if (!_interactable || !TakesInput()) return;
    // A group toggle that is on stays on unless the group allows none.
    if (_isOn && _group && !_group->allowSwitchOff) return;
    Guard("toggle", this, [this] { SetIsOn(!_isOn); });
}

void InputField::SetText(const QString& text) {
    if (_text == text) return;
    _text = text;
    emit textChanged(_text);
}

void InputField::SetTextWithoutNotify(const QString& text) {
    OnValueChanged.Silently([&] { SetText(text); });
}

void InputField::SetTextFromQml(const QString& text) noexcept {
    AssertMainThread();
    Guard("text change", this, [&] { SetText(text); });
}

void InputField::submit() noexcept {
    AssertMainThread();
    if (!TakesInput()) return;
    Guard("submit", this, [this] { OnSubmit.Raise(_text); });
}

void InputField::SetInteractable(bool interactable) {
    if (_interactable == interactable) return;
    _interactable = interactable;
    emit interactableChanged();
}

void Slider::SetValue(double value) {
    // std::clamp needs low <= high, so a minimum above the maximum acts as both ends. Moving 0..1
    // to 5..10, minimum first, gives 5 at once.
    value = std::clamp(value, _minValue, std::max(_minValue, _maxValue));
    if (_value == value) return;
    _value = value;
    emit valueChanged();
}

void Slider::SetMinValue(double value) {
    if (_minValue == value) return;
    _minValue = value;
    emit rangeChanged();
    // Pulls the value into the new range, so valueChanged, if any, follows rangeChanged.
    SetValue(_value);
}

void Slider::SetMaxValue(double value) {
    if (_maxValue == value) return;
    _maxValue = value;
    emit rangeChanged();
    SetValue(_value);
}

void ScrollRect::SetPosition(double position) {
    position = std::clamp(position, 0.0, 1.0);
    if (_position == position) return;
    _position = position;
    emit positionChanged();
}

}  // namespace engine::ui

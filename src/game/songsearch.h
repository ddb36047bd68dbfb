#pragma once

#include "common/musicdata.h"
#include "engine/behaviour.h"
#include "engine/element.h"
#include "engine/objectlistmodel.h"
#include "engine/ui/components.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace game {

// One row of the suggestion list: a track's text, clickable.
class Suggestion : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the answer box")
    Q_PROPERTY(engine::ui::Label* text MEMBER _text CONSTANT)
    Q_PROPERTY(engine::ui::Button* button MEMBER _button CONSTANT)

public:
    Suggestion(engine::ui::Label* text, engine::ui::Button* button);

    void SetText(const QString& track) { _text->SetText(track); }
    QString GetText() const { return _text->GetText(); }
    engine::ui::Button* GetButton() const { return _button; }

    engine::Event<> OnClicked;

private:
    engine::ui::Label* _text;
    engine::ui::Button* _button;
    engine::Subscription _clicked;
};

// The answer box with its suggestions: typing lists the playlist's tracks that match; only a picked
// suggestion can be submitted, so every answer is one of the playlist's own tracks.
class SongSearch : public engine::Behaviour {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the game screen's builder")
    Q_PROPERTY(engine::Element* suggestions MEMBER _suggestions CONSTANT)
    Q_PROPERTY(engine::ui::InputField* inputField MEMBER _inputField CONSTANT)
    Q_PROPERTY(engine::Element* noSuggestions MEMBER _noSuggestions CONSTANT)
    Q_PROPERTY(engine::ui::Button* submitButton MEMBER _submitButton CONSTANT)
    Q_PROPERTY(engine::ui::ScrollRect* scrollRect MEMBER _scrollRect CONSTANT)
    Q_PROPERTY(engine::ObjectListModel* rows READ Rows CONSTANT)
    // The row that Up and Down moved to, -1 for none.
    Q_PROPERTY(int highlighted READ Highlighted NOTIFY highlightedChanged)

public:
    static constexpr int MAX_SUGGESTIONS = 50;
    using Search = std::function<QList<MusicData::Track>(const QString& input, int limit)>;

    struct Layout {
        engine::Element* suggestions = nullptr;
        engine::Element* suggestionHolder = nullptr;
        engine::ui::InputField* inputField = nullptr;
        engine::Element* noSuggestions = nullptr;
        engine::ui::Button* submitButton = nullptr;
        engine::ui::ScrollRect* scrollRect = nullptr;
    };

    SongSearch(const Layout& layout, Search search);

    void UpdateSuggestions(const QString& input);
    void ResetInput();

    const std::optional<MusicData::Track>& CurrentlySelected() const { return _currentlySelected; }
    void SetCurrentlySelected(std::optional<MusicData::Track> track) {
        _currentlySelected = std::move(track);
    }

    engine::ObjectListModel* Rows() { return &_rows; }
    const QList<Suggestion*>& CurrentSuggestions() const { return _currentSuggestions; }
    int Highlighted() const { return _highlighted; }

    // Down and Up in the answer box: the next or the previous row, from none to the first and back to none
    // above it; a list the player closed opens again.
    void MoveHighlight(int step);
    // Enter in the answer box: picks the highlighted row, or the only row shown, then submits what is
    // picked. With several rows and none highlighted it does nothing: the top row is not the player's pick.
    void Accept();
    // Escape: hides the list and keeps the text; true when there was a list to hide.
    bool CloseSuggestions();

    // The same, from QML.
    Q_INVOKABLE void moveHighlight(int step) noexcept;
    Q_INVOKABLE void accept() noexcept;
    Q_INVOKABLE bool closeSuggestions() noexcept;

signals:
    void highlightedChanged();

private:
    void Clear();
    void SetHighlighted(int row);
    void Pick(Suggestion* row, const MusicData::Track& track);
    Suggestion* MakeRow();

    engine::Element* _suggestions;
    engine::Element* _suggestionHolder;
    engine::ui::InputField* _inputField;
    engine::Element* _noSuggestions;
    engine::ui::Button* _submitButton;
    engine::ui::ScrollRect* _scrollRect;
    Search _search;
    QList<Suggestion*> _currentSuggestions;
    std::optional<MusicData::Track> _currentlySelected;
    int _highlighted = -1;
    engine::ObjectListModel _rows;
    engine::Subscription _typed;
};

}  // namespace game

/*
 * Turns typed text into a list of matching tracks and lets one of them be picked and submitted.
 * Each text change goes to UpdateSuggestions, which drops the old rows and the selection, runs the
 * search and builds new rows. A click on a row leads to Pick, which writes the track's text into
 * the field, stores the track and enables the submit button. The keyboard methods work on the same
 * rows and press the same buttons, so keys and clicks take one path.
 */
#include "game/songsearch.h"

#include "engine/errorboundary.h"

#include <algorithm>

namespace game {

Suggestion::Suggestion(engine::ui::Label* text, engine::ui::Button* button) : _text(text), _button(button) {
    Q_ASSERT(_text && _button);
    _clicked = _button->OnClicked.Subscribe([this] { OnClicked.Raise(); });
}

SongSearch::SongSearch(const Layout& layout, Search search)
    : _suggestions(layout.suggestions),
      _suggestionHolder(layout.suggestionHolder),
      _inputField(layout.inputField),
      _noSuggestions(layout.noSuggestions),
      _submitButton(layout.submitButton),
      _scrollRect(layout.scrollRect),
      _search(std::move(search)) {
    Q_ASSERT(_suggestions && _suggestionHolder && _inputField && _noSuggestions && _submitButton &&
             _scrollRect && _search);
    _typed = _inputField->OnValueChanged.Subscribe([this](const QString& text) { UpdateSuggestions(text); });
    _submitButton->SetInteractable(false);
    _suggestions->SetActive(false);
    _noSuggestions->SetActive(false);
}

// Drops the selection along with the rows, so text edited after a pick cannot be submitted until a
// row is picked again.
void SongSearch::Clear() {
    _submitButton->SetInteractable(false);
    _currentlySelected.reset();
    SetHighlighted(-1);
    // Out of the list at once; the rows' elements go at the end of the frame.
    _rows.Clear();
    // The member list is emptied before the first row is destroyed, so it holds no pointer to a
    // row on its way out.
    for (Suggestion* row : std::exchange(_currentSuggestions, {})) row->GetElement()->Destroy();
    _suggestions->SetActive(false);
}

Suggestion* SongSearch::MakeRow() {
    engine::Element* element = engine::Element::Create(QStringLiteral("Suggestion"), _suggestionHolder);
    // The label and button come first because the Suggestion constructor needs both.
    auto* text = element->AddComponent<engine::ui::Label>();
    auto* button = element->AddComponent<engine::ui::Button>();
    return element->AddComponent<Suggestion>(text, button);
}

void SongSearch::UpdateSuggestions(const QString& input) {
    Clear();
    // Clear has already hidden the list, so an empty box shows neither rows nor the message for no
    // matches.
    if (input.isEmpty()) return;
    _suggestions->SetActive(true);
    const QList<MusicData::Track> found = _search(input, MAX_SUGGESTIONS);
    _noSuggestions->SetActive(found.isEmpty());
    QList<QObject*> rows;
    rows.reserve(found.size());
    for (const MusicData::Track& track : found) {
        Suggestion* row = MakeRow();
        row->SetText(track.ToString());
        // The handler holds its own copy of the track, because the search result is gone by the
        // time of a click.
        row->OnClicked.Subscribe(this, [this, row, track] { Pick(row, track); });
        _currentSuggestions.append(row);
        rows.append(row);
    }
    _rows.Reset(rows);
    _scrollRect->ScrollToTop();
}

void SongSearch::Pick(Suggestion* row, const MusicData::Track& track) {
    // The text change rebuilds the list and clears the selection: the pick is set after it. The row goes with
    // that rebuild, so what it holds is copied first.
    const QString text = row->GetText();
    const MusicData::Track picked = track;  // NOLINT(performance-unnecessary-copy-initialization)
    _inputField->SetText(text);
    _currentlySelected = picked;
    _submitButton->SetInteractable(true);
    // The text change above has opened the list again with matches for the picked text, so it is
    // hidden last.
    _suggestions->SetActive(false);
}

void SongSearch::SetHighlighted(int row) {
    if (_highlighted == row) return;
    _highlighted = row;
    emit highlightedChanged();
}

void SongSearch::MoveHighlight(int step) {
    if (_currentSuggestions.isEmpty()) return;
    // On a hidden list the key press only brings the rows back; the highlight moves from the next
    // press on.
    if (!_suggestions->IsActiveSelf()) {
        _suggestions->SetActive(true);
        return;
    }
    const auto last = static_cast<int>(_currentSuggestions.size()) - 1;
    // With three rows, a step of 1 goes from -1 to 0 and stays at 2 on the last row; a step of -1
    // from 0 gives -1, no highlight.
    SetHighlighted(std::clamp(_highlighted + step, -1, last));
}

void SongSearch::Accept() {
    if (_suggestions->IsActiveSelf()) {
        Suggestion* row = nullptr;
        if (_highlighted >= 0 && _highlighted < _currentSuggestions.size()) {
            row = _currentSuggestions[_highlighted];
        } else if (_currentSuggestions.size() == 1) {
            row = _currentSuggestions.first();
        }
        if (!row) return;
        // The click reaches Pick, which sets the selection and enables the submit button, so the
        // check below can submit in the same key press. The row may be gone afterwards and must
        // not be used again.
        row->GetButton()->click();
    }
    // With the list hidden, Accept comes straight here and submits an earlier pick, if there is
    // one.
    if (_currentlySelected && _submitButton->IsInteractable()) _submitButton->click();
}

bool SongSearch::CloseSuggestions() {
    if (!_suggestions->IsActiveSelf()) return false;
    // The rows are kept, which lets MoveHighlight show them again without a new search.
    _suggestions->SetActive(false);
    SetHighlighted(-1);
    return true;
}

void SongSearch::moveHighlight(int step) noexcept {
    engine::AssertMainThread();
    if (!TakesInput()) return;
    // An exception leaving a noexcept method would end the program, so the work runs inside Guard.
    engine::Guard("move highlight", this, [&] { MoveHighlight(step); });
}

void SongSearch::accept() noexcept {
    engine::AssertMainThread();
    if (!TakesInput()) return;
    engine::Guard("accept", this, [this] { Accept(); });
}

bool SongSearch::closeSuggestions() noexcept {
    engine::AssertMainThread();
    // Stays false when input is not taken or the guarded call does not finish.
    bool closed = false;
    if (!TakesInput()) return closed;
    engine::Guard("close suggestions", this, [&] { closed = CloseSuggestions(); });
    return closed;
}

void SongSearch::ResetInput() {
    _inputField->SetText(QStringLiteral(""));
    // Called directly as well, so that the reset does not depend on the text change being
    // reported.
    Clear();
}

}  // namespace game

#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QQuickWindow;

namespace testsupport {

// What the layout walk found wrong with one window as it is drawn now.
struct LayoutFinding {
    enum class Kind {
        // Two controls lie over each other (neither holds the other).
        Overlap,
        // A text is cut without an ellipsis.
        CutText,
        // A control is cut by a clipping item that does not scroll it.
        Clipped,
        // A control reaches outside the window (where no scroll view could bring it in).
        OutsideWindow,
    };
    Kind kind;
    // For people: the items by type, name or text, file, and scene rectangles.
    QString text;
};

// Walks every item of `window` a player can see and checks the controls among them.
//
// Seen: visible, opacity above 0, inside the window and inside every clipping ancestor (so a list view's
// delegates count only where the view shows them), and painted after the last item that covers the whole
// window and blocks what lies beneath: an opaque Rectangle (another screen on top) or a MouseArea (the
// dimmer under a dialog).
//
// Controls: what a player reads or presses. Buttons, fields, sliders, combo boxes (by type), any Text with
// text, and any item whose Accessible role is one a player reads or presses, or that has an Accessible name
// and no role. Containers (Dialog, List, Pane, Grouping...) are not controls: their contents are. A Text is
// measured where its glyphs are drawn (its content rectangle, placed by its alignment), not by its box.
//
// Allowed: a control inside another (a label in its button, a heart in its card); an item with
// Accessible.ignored; a raised part of a screen (z above 0, smaller than the window: a dropdown) over
// controls that only show something, never over one that takes input. Cuts along the axis a scroll view
// (Flickable) scrolls are scrolling, not faults.
std::vector<LayoutFinding> WalkLayout(QQuickWindow& window);

// One finding a line.
std::string Describe(const std::vector<LayoutFinding>& findings);

}  // namespace testsupport

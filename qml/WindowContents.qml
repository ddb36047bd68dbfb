import QtQuick

// The base of a window's contents (the file a WindowFrame loads). The frame's button is Tab's way in and
// out of the contents: it follows `lastControl` and goes on to `firstControl` (KeyNavigation skips a control
// that is hidden by following its own links), and the contents link their edges back to `frameButton`.
Column {
    // The control that takes the focus when the window opens; none leaves it on the frame's button.
    property Item firstFocus: null
    property Item firstControl: null
    property Item lastControl: null
    // The frame's button drawn as a quiet outline, where the contents hold the main answers.
    property bool quietFrameButton: false
    // Set by the frame.
    property Item frameButton: null
    // The most the contents may take of the frame's height before the window would reach the screen's edge:
    // contents taller than that scroll.
    property real availableHeight: 100000
}

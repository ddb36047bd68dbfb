import QtQuick

// Where the keyboard is: a ring around the control that Tab moved to (not after a click or a tap). Put it in
// the control's background, sized to it, and bind `shown` to the control's visualFocus.
Rectangle {
    property bool shown: false
    property real gap: 4

    anchors.fill: parent
    anchors.margins: -gap
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: Theme.text
}

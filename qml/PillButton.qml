import QtQuick
import QtQuick.Controls

// The app's button: a rounded pill in the accent colour (or an outline when secondary). Space presses it, as
// any button, and Enter too; a ring around it shows the keyboard's focus.
Button {
    id: control
    property bool secondary: false

    implicitHeight: 44
    implicitWidth: Math.max(120, contentItem.implicitWidth + 40)
    Accessible.name: text
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        text: control.text
        color: control.secondary ? Theme.text : Theme.background
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: control.secondary ? "transparent" : (control.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent)
        border.width: control.secondary ? 2 : 0
        border.color: control.activeFocus ? Theme.text : Theme.textDim
        // Clear of the pill, in the light text colour: it shows on every dark surface.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -5
            radius: height / 2
            color: "transparent"
            border.width: 3
            border.color: Theme.text
            visible: control.activeFocus
        }
    }
}

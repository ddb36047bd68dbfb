import QtQuick
import QtQuick.Controls

// The app's button: a rounded pill in the accent colour (or an outline when secondary). Enter presses it
// like Space once Tab has brought the keyboard to it.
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
        color: control.secondary ? Theme.text : Theme.onAccent
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.bold: true
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: control.secondary ? "transparent" : (control.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent)
        border.width: control.secondary ? 2 : 0
        border.color: Theme.textDim
        FocusRing { shown: control.visualFocus; radius: height / 2 }
    }
}

import QtQuick
import Tunefox.App
import Tunefox.Engine

// The core screen, drawn above the others: for now the title, and always the dimmer and the dialog.
Item {
    id: root
    required property CoreScreen screen
    anchors.fill: parent

    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 12

        Text {
            width: parent.width
            text: root.screen.title.text
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: 44
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            text: root.screen.tagline.text
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 17
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    ElementItem {
        element: root.screen.dimmer
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: "#99000000"
        }
        // Swallows presses behind the open window.
        MouseArea { anchors.fill: parent }
    }

    ModalDialog {
        window: root.screen.modalWindow
    }
}

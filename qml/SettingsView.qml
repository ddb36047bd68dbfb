import QtQuick
import Tunefox.Engine

// The settings screen; its switches and links come with the settings.
ElementItem {
    id: root

    Text {
        x: (root.width - Math.min(root.width - 32, 1100)) / 2
        y: 8
        height: 48
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Settings")
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 26
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}

import QtQuick
import Tunefox.App

// The menu screen: for now the app's title; the playlists come with the home list.
Item {
    id: root
    required property MenuScreen screen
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
}

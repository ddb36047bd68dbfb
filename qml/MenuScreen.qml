import QtQuick
import Tunefox.App

// The menu screen: the app's title and the playlists to play.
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
        Item { width: 1; height: 12 }
        Repeater {
            model: root.screen.quickPlay.entries
            delegate: PillButton {
                required property QtObject object
                width: parent.width
                secondary: true
                text: object.name.text
                Accessible.name: qsTr("Play %1").arg(object.name.text)
                onClicked: object.button.click()
            }
        }
    }
}

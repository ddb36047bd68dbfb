import QtQuick
import Tunefox.Shell

// What the credits window shows inside its frame: where the music comes from, with a link to it.
WindowContents {
    id: credits
    required property Credits view
    spacing: 16
    firstControl: link
    lastControl: link

    Text {
        width: credits.width
        text: qsTr("Playlists, artwork and the 30-second previews come from Apple Music.")
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 16
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        width: credits.width
        text: qsTr("Tunefox is made with Qt.")
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 14
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    PillButton {
        id: link
        anchors.horizontalCenter: parent.horizontalCenter
        secondary: true
        KeyNavigation.tab: credits.frameButton
        KeyNavigation.backtab: credits.frameButton
        text: qsTr("Visit Apple Music")
        Accessible.description: qsTr("Opens the music provider's page in the browser")
        onClicked: credits.view.providerButton.click()
    }
}

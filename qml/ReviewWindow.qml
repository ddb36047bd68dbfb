import QtQuick
import Tunefox.Shell

// What the review prompt shows inside its frame: a question and its two answers, rating the app in the store
// or writing to support. The frame's own button leaves it for now.
WindowContents {
    id: contents
    required property Review view
    spacing: 12
    firstFocus: positive
    firstControl: positive
    lastControl: negative
    quietFrameButton: true

    Text {
        width: contents.width
        text: qsTr("If you like guessing with Tunefox, a rating in the store helps others find it. If something could be better, tell us.")
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 15
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    PillButton {
        id: positive
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(contents.width, 240)
        text: qsTr("Rate Tunefox")
        KeyNavigation.backtab: contents.frameButton
        KeyNavigation.tab: negative
        Accessible.description: qsTr("Opens the store's rating")
        onClicked: contents.view.positiveButton.click()
    }
    PillButton {
        id: negative
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(contents.width, 240)
        secondary: true
        text: qsTr("Send feedback")
        KeyNavigation.backtab: positive
        KeyNavigation.tab: contents.frameButton
        Accessible.description: qsTr("Writes a mail to support")
        onClicked: contents.view.negativeButton.click()
    }
}

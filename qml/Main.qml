import QtQuick
import QtQuick.Controls
import Tunefox.App

ApplicationWindow {
    id: window
    width: 420
    height: 860
    visible: true
    title: "Tunefox"
    color: Theme.background

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.backgroundLight }
            GradientStop { position: 1.0; color: Theme.background }
        }
    }

    // The core screen: always loaded; the menu and the game are drawn above it.
    Column {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 12
        visible: AppShell.coreLoaded

        Text {
            width: parent.width
            text: AppShell.title ? AppShell.title.text : ""
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: 44
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            width: parent.width
            text: AppShell.tagline ? AppShell.tagline.text : ""
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 17
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#99000000"
        visible: AppShell.dimmer !== null && AppShell.dimmer.activeInHierarchy
        // Swallows presses behind the open window.
        MouseArea { anchors.fill: parent }
    }

    ModalDialog {
        window: AppShell.modalWindow
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Tunefox.App
import Tunefox.Engine

// The core screen, drawn above the others: the load screen, the dimmer, the shell's windows and the dialog.
Item {
    id: root
    required property CoreScreen screen
    anchors.fill: parent

    // The load screen covers everything until a screen has loaded.
    ElementItem {
        element: root.screen.loadScreen
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.backgroundLight }
                GradientStop { position: 1.0; color: Theme.background }
            }
        }
        MouseArea { anchors.fill: parent }
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 64, 360)
            spacing: 20
            Text {
                width: parent.width
                text: "Tunefox"
                color: Theme.accent
                font.family: Theme.fontFamily
                font.pixelSize: 44
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
            }
            // Three dots that take turns, so that a wait never looks frozen.
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                Repeater {
                    model: 3
                    Rectangle {
                        id: dot
                        required property int index
                        width: 10; height: 10; radius: 5
                        color: Theme.textDim
                        SequentialAnimation on opacity {
                            running: root.screen.loadScreen.activeInHierarchy
                            loops: Animation.Infinite
                            PauseAnimation { duration: dot.index * 200 }
                            NumberAnimation { from: 0.3; to: 1; duration: 300 }
                            NumberAnimation { from: 1; to: 0.3; duration: 300 }
                            PauseAnimation { duration: (2 - dot.index) * 200 }
                        }
                    }
                }
            }
            ElementItem {
                element: root.screen.loadingBar
                width: parent.width
                height: 40
                Rectangle {
                    id: track
                    width: parent.width
                    height: 8
                    radius: 4
                    color: Theme.surface
                    Rectangle {
                        width: track.width * root.screen.loadingBarImage.fillAmount
                        height: parent.height
                        radius: parent.radius
                        color: Theme.accent
                    }
                }
                Text {
                    anchors.top: track.bottom
                    anchors.topMargin: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.screen.loadingText.text
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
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

    ElementItem {
        element: root.screen.howToPlayWindow
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 380)
        height: howTo.implicitHeight + 48
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("How to play")
        Rectangle {
            anchors.fill: parent
            radius: Theme.radius
            color: Theme.surface
        }
        Column {
            id: howTo
            anchors.fill: parent
            anchors.margins: 24
            spacing: 14
            Text {
                width: parent.width
                text: qsTr("How to Play")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
            }
            Repeater {
                model: [
                    qsTr("Every playlist has one track of the day, the same for everyone today."),
                    qsTr("Listen to the first second, then type and pick the track from the playlist."),
                    qsTr("A skip or a miss plays a longer part. You have six tries."),
                    qsTr("Share your squares, keep your streak, and come back tomorrow.")
                ]
                Text {
                    required property string modelData
                    width: howTo.width
                    text: modelData
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    wrapMode: Text.Wrap
                }
            }
            PillButton {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Let's play")
                onClicked: root.screen.howToPlayClose.click()
            }
        }
    }

    WindowFrame {
        element: root.screen.statsWindow
        title: qsTr("Statistics")
        closeButton: root.screen.statsClose
    }
    WindowFrame {
        element: root.screen.streakWindow
        title: qsTr("Streak")
        closeButton: root.screen.streakClose
    }
    WindowFrame {
        element: root.screen.creditsWindow
        title: qsTr("Credits")
        closeButton: root.screen.creditsClose
    }
    WindowFrame {
        element: root.screen.reviewWindow
        title: qsTr("Enjoying Tunefox?")
        closeButton: root.screen.reviewClose
    }

    ModalDialog {
        window: root.screen.modalWindow
    }
}

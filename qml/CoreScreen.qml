pragma ComponentBehavior: Bound
import QtQuick
import Tunefox.App
import Tunefox.Engine
import Tunefox.Shell

// The core screen, drawn above the others: the load screen, the dimmer, the shell's windows and the dialog.
Item {
    id: root
    required property CoreScreen screen
    anchors.fill: parent

    // The load screen covers everything until a screen has loaded.
    ElementItem {
        id: loadScreen
        element: root.screen.loadScreen.element
        anchors.fill: parent
        // Keys go nowhere while it covers the screens beneath.
        focus: visible
        Keys.onPressed: event => event.accepted = true
        Accessible.role: Accessible.StatusBar
        Accessible.name: qsTr("Loading")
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
                            running: root.screen.loadScreen.element.activeInHierarchy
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
                element: root.screen.loadScreen.bar
                width: parent.width
                height: 40
                Rectangle {
                    id: track
                    width: parent.width
                    height: 8
                    radius: 4
                    color: Theme.surface
                    Rectangle {
                        width: track.width * root.screen.loadScreen.barFill.fillAmount
                        height: parent.height
                        radius: parent.radius
                        color: Theme.accent
                    }
                }
                Text {
                    anchors.top: track.bottom
                    anchors.topMargin: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.screen.loadScreen.barText.text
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

    // The shell's windows, each in its frame with its own contents.
    Repeater {
        model: root.screen.windows
        delegate: WindowFrame {
            required property ShellWindow object
            window: object
        }
    }

    ModalDialog {
        window: root.screen.modalWindow
    }
}

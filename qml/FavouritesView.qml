pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tunefox.Engine
import Tunefox.Menu

// The favourites screen: a card per favourite playlist (a list on a phone, a grid on a wide window), the
// switch that hides those played today, the refresh button, and a tip while there are none.
ElementItem {
    id: root
    required property FavouritesLoader view
    readonly property int columns: width >= 680 ? Math.max(2, Math.floor(Math.min(width - 32, 1100) / 250)) : 1

    Flickable {
        anchors.fill: parent
        contentHeight: page.height + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: page
            width: Math.min(root.width - 32, 1100)
            x: (root.width - width) / 2
            y: 8
            spacing: 14

            Item {
                width: parent.width
                height: 48
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Favourites")
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 26
                    font.bold: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Hide played")
                        color: Theme.textDim
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                    ToggleSwitch {
                        anchors.verticalCenter: parent.verticalCenter
                        toggle: root.view.toggleButton
                        button: root.view.hideCompletedButton
                        Accessible.name: qsTr("Hide playlists played today")
                    }
                    RoundButton {
                        id: refresh
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        flat: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: qsTr("Refresh favourites")
                        onClicked: root.view.refreshButton.click()
                        Keys.onReturnPressed: root.view.refreshButton.click()
                        Keys.onEnterPressed: root.view.refreshButton.click()
                        background: Rectangle {
                            radius: width / 2
                            color: refresh.down ? Qt.lighter(Theme.surface, 1.3) : Theme.surface
                            border.width: refresh.visualFocus ? 2 : 0
                            border.color: Theme.accent
                        }
                        // The icon turns with its element.
                        contentItem: Item {
                            ElementItem {
                                element: root.view.refreshIcon
                                anchors.centerIn: parent
                                width: 24
                                height: 24
                                Text {
                                    anchors.centerIn: parent
                                    text: "\u21BB"
                                    color: Theme.text
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 22
                                }
                            }
                        }
                    }
                }
            }

            ElementItem {
                element: root.view.tipText
                width: parent.width
                height: tip.implicitHeight + 48
                Column {
                    id: tip
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 10
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "\u2661"
                        color: Theme.textDim
                        font.family: Theme.fontFamily
                        font.pixelSize: 48
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: qsTr("No favourites yet. Tap the heart on a playlist to keep it here.")
                        color: Theme.textDim
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            Text {
                width: parent.width
                visible: root.view.hideCompleted && root.view.shownCount === 0 && root.view.cards.count > 0
                topPadding: 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("You have played all your favourites today. Turn off \u201cHide played\u201d to see them.")
                color: Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 16
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            // Hidden cards (waiting for their playlist, or played today with the switch on) take no room.
            Grid {
                width: parent.width
                columns: root.columns
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: root.view.cards
                    delegate: PlaylistCard {
                        required property Playlist object
                        width: (page.width - (root.columns - 1) * 12) / root.columns
                        card: object
                        layout: root.columns > 1 ? "grid" : "list"
                    }
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tunefox.App
import Tunefox.Engine
import Tunefox.Menu

// The menu: the top bar, one of the four screens the bottom bar switches between, and the bottom bar. The
// home screen (today's featured playlist, the curated playlists, a list on a phone and a grid on a wide
// window, and the group leaving soon) is the Flickable below; the other three are views of their own.
Item {
    id: root
    required property MenuScreen screen
    readonly property PlaylistLoader home: screen.home
    // A list on a phone; tiles of about 250 pixels on wider windows.
    readonly property int columns: width >= 680 ? Math.max(2, Math.floor(Math.min(width - 32, 1100) / 250)) : 1
    anchors.fill: parent

    Flickable {
        id: scroll
        anchors.fill: views
        visible: root.screen.bottomBar.mainScreen.activeInHierarchy
        contentHeight: page.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: page
            width: Math.min(root.width - 32, 1100)
            x: (root.width - width) / 2
            y: 16
            spacing: 14

            Row {
                width: parent.width
                spacing: 10
                Text {
                    text: "Tunefox"
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: 30
                    font.bold: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6
                    text: qsTr("one track a day, six guesses")
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }

            PlaylistCard {
                width: parent.width
                card: root.screen.featured.card
                layout: "featured"
            }

            Text {
                text: qsTr("Playlists")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Grid {
                width: parent.width
                columns: root.columns
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: root.home.cards
                    delegate: PlaylistCard {
                        required property Playlist object
                        width: (page.width - (root.columns - 1) * 12) / root.columns
                        card: object
                        layout: root.columns > 1 ? "grid" : "list"
                    }
                }
            }

            ElementItem {
                element: root.home.leavingSoonPlaylistHolder
                width: parent.width
                height: leaving.implicitHeight
                Column {
                    id: leaving
                    width: parent.width
                    spacing: 12
                    Row {
                        spacing: 8
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Leaving soon")
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 20
                            font.bold: true
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        RoundButton {
                            width: 32; height: 32
                            flat: true
                            focusPolicy: Qt.NoFocus
                            Accessible.name: qsTr("About playlists leaving soon")
                            contentItem: Text {
                                text: "i"
                                color: Theme.textDim
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle { radius: 16; color: "transparent"; border.color: Theme.textDim; border.width: 1.5 }
                            onClicked: root.home.leavingSoonInfoButton.click()
                        }
                    }
                    Grid {
                        width: parent.width
                        columns: root.columns
                        columnSpacing: 12
                        rowSpacing: 12
                        Repeater {
                            model: root.home.leavingSoonCards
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
    }

    // Between the bars: where the four screens are drawn, one at a time.
    Item {
        id: views
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        anchors.bottom: bottomBar.top
    }
    FavouritesView {
        anchors.fill: views
        element: root.screen.bottomBar.favouriteScreen
        view: root.screen.favourites
    }
    SearchView {
        anchors.fill: views
        element: root.screen.bottomBar.searchScreen
        view: root.screen.search
    }
    SettingsView {
        anchors.fill: views
        element: root.screen.bottomBar.settingsScreen
    }
    TopBar {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        bar: root.screen.topBar
    }
    BottomBar {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        bar: root.screen.bottomBar
    }
}

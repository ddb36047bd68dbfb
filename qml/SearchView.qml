pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tunefox.Engine
import Tunefox.Menu

// The search screen: a box for a playlist's name, link or id (focused when the screen opens; Enter searches
// at once), the switch between the list and the grid, and the results.
ElementItem {
    id: root
    required property PlaylistSearch view
    readonly property int columns: width >= 680 ? Math.max(2, Math.floor(Math.min(width - 32, 1100) / 250)) : 2

    onVisibleChanged: if (visible) box.forceActiveFocus()

    component LayoutButton: RoundButton {
        id: control
        required property UiButton button
        required property string glyph
        width: 44
        height: 44
        flat: true
        focusPolicy: Qt.StrongFocus
        onClicked: button.click()
        Keys.onReturnPressed: button.click()
        Keys.onEnterPressed: button.click()
        background: Rectangle {
            radius: width / 2
            color: control.down ? Qt.lighter(Theme.surface, 1.3) : Theme.surface
            border.width: control.visualFocus ? 2 : 0
            border.color: Theme.accent
        }
        contentItem: Text {
            text: control.glyph
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 20
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Column {
        id: header
        width: Math.min(root.width - 32, 1100)
        x: (root.width - width) / 2
        y: 8
        spacing: 12

        Text {
            height: 48
            verticalAlignment: Text.AlignVCenter
            text: qsTr("Search")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 26
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Row {
            width: parent.width
            spacing: 10
            TextField {
                id: box
                width: parent.width - 54
                height: 44
                text: root.view.inputField.text
                placeholderText: qsTr("Playlist name, link or id")
                placeholderTextColor: Theme.textDim
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 16
                leftPadding: 16
                inputMethodHints: Qt.ImhNoPredictiveText
                Accessible.role: Accessible.EditableText
                Accessible.name: qsTr("Search playlists by name, link or id")
                Accessible.searchEdit: true
                onTextEdited: root.view.inputField.text = text
                onAccepted: root.view.inputField.submit()
                background: Rectangle {
                    radius: height / 2
                    color: Theme.surface
                    border.width: box.activeFocus ? 2 : 0
                    border.color: Theme.accent
                }
            }
            // Only the button of the layout not in use is shown.
            ElementItem {
                element: root.view.gridButton.element
                width: 44
                height: 44
                LayoutButton {
                    button: root.view.gridButton
                    glyph: "\u229E"
                    Accessible.name: qsTr("Show the results as a grid")
                }
            }
            ElementItem {
                element: root.view.verticalButton.element
                width: 44
                height: 44
                LayoutButton {
                    button: root.view.verticalButton
                    glyph: "\u2630"
                    Accessible.name: qsTr("Show the results as a list")
                }
            }
        }

        Text {
            visible: root.view.searching
            text: qsTr("Searching\u2026")
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 14
            Accessible.role: Accessible.StatusBar
            Accessible.name: text
        }
    }

    Flickable {
        anchors.top: header.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: results.height + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: results
            width: header.width
            x: header.x
            spacing: 12

            ElementItem {
                element: root.view.tipText
                width: parent.width
                height: tip.implicitHeight + 40
                Text {
                    id: tip
                    anchors.centerIn: parent
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Find a playlist by its name, or paste a link to one.")
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            ElementItem {
                element: root.view.verticalHolder
                width: parent.width
                height: list.implicitHeight
                Column {
                    id: list
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: root.view.verticalCards
                        delegate: PlaylistCard {
                            required property Playlist object
                            width: results.width
                            card: object
                            layout: "list"
                        }
                    }
                }
            }

            ElementItem {
                element: root.view.gridHolder
                width: parent.width
                height: grid.implicitHeight
                Grid {
                    id: grid
                    width: parent.width
                    columns: root.columns
                    columnSpacing: 12
                    rowSpacing: 12
                    Repeater {
                        model: root.view.gridCards
                        delegate: PlaylistCard {
                            required property Playlist object
                            width: (results.width - (root.columns - 1) * 12) / root.columns
                            card: object
                            layout: "grid"
                        }
                    }
                }
            }
        }
    }
}

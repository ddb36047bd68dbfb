pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tunefox.Engine
import Tunefox.Menu

// The menu's bottom bar: home, favourites, search and settings, with the underline that slides to the one
// shown. Tab reaches each tab, Ctrl+1 to Ctrl+4 choose one from anywhere on the menu.
ElementItem {
    id: root
    required property MenuBottomBar bar
    // Four slots, no wider in all than a phone held sideways.
    readonly property real slot: Math.min(width, 720) / 4

    element: bar.element
    implicitHeight: 68
    Accessible.role: Accessible.PageTabList
    Accessible.name: qsTr("Menu")

    // One tab. Once laid out it writes its centre, relative to the bar's centre, into its button's element:
    // that is where the underline goes.
    component Tab: AbstractButton {
        id: tab
        required property UiButton button
        required property int screen
        required property string caption
        required property string shortcut
        readonly property bool current: root.bar.current === screen
        property string glyph
        // Drawn rather than a glyph: the font has no magnifier.
        property bool magnifier: false
        readonly property color ink: current ? Theme.accent : Theme.textDim

        width: root.slot
        height: root.height
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.PageTab
        Accessible.name: caption
        Accessible.description: qsTr("Shortcut %1").arg(shortcut)
        Accessible.selected: current

        // The tabs stand side by side about the bar's centre.
        readonly property real centre: (screen - 2.5) * root.slot
        onCentreChanged: button.element.anchoredPosition = Qt.point(centre, 0)
        Component.onCompleted: button.element.anchoredPosition = Qt.point(centre, 0)
        onClicked: button.click()
        Keys.onReturnPressed: button.click()
        Keys.onEnterPressed: button.click()

        background: Rectangle {
            anchors.fill: parent
            anchors.margins: 6
            radius: Theme.radius / 2
            color: tab.down ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            border.width: tab.visualFocus ? 2 : 0
            border.color: Theme.accent
        }
        contentItem: Column {
            spacing: 2
            topPadding: 9
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 26
                height: 26
                Text {
                    anchors.centerIn: parent
                    visible: !tab.magnifier
                    text: tab.glyph
                    color: tab.ink
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                }
                Rectangle {
                    visible: tab.magnifier
                    x: 3; y: 3; width: 15; height: 15; radius: 7.5
                    color: "transparent"
                    border.width: 2.5
                    border.color: tab.ink
                }
                Rectangle {
                    visible: tab.magnifier
                    x: 15; y: 17; width: 9; height: 3; radius: 1.5
                    rotation: 45
                    color: tab.ink
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tab.caption
                color: tab.current ? Theme.text : Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.bold: tab.current
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    // The screens' numbers: 1 home, 2 favourites, 3 search, 4 settings.
    Row {
        x: (root.width - width) / 2
        Tab {
            button: root.bar.homeButton
            screen: 1
            caption: qsTr("Home")
            shortcut: "Ctrl+1"
            glyph: "\u2302"
        }
        Tab {
            button: root.bar.favouriteButton
            screen: 2
            caption: qsTr("Favourites")
            shortcut: "Ctrl+2"
            glyph: "\u2665"
        }
        Tab {
            button: root.bar.searchButton
            screen: 3
            caption: qsTr("Search")
            shortcut: "Ctrl+3"
            magnifier: true
        }
        Tab {
            button: root.bar.settingsButton
            screen: 4
            caption: qsTr("Settings")
            shortcut: "Ctrl+4"
            glyph: "\u2699"
        }
    }

    // The underline: it rests under the current tab, offset from the bar's centre by its element.
    ElementItem {
        element: root.bar.underline
        x: (root.width - width) / 2
        y: root.height - height - 4
        width: root.slot * 0.36
        height: 3
        Rectangle {
            anchors.fill: parent
            radius: 1.5
            color: Theme.accent
        }
    }

    Shortcut { sequence: "Ctrl+1"; enabled: root.bar.visible; onActivated: root.bar.homeButton.click() }
    Shortcut { sequence: "Ctrl+2"; enabled: root.bar.visible; onActivated: root.bar.favouriteButton.click() }
    Shortcut { sequence: "Ctrl+3"; enabled: root.bar.visible; onActivated: root.bar.searchButton.click() }
    Shortcut { sequence: "Ctrl+4"; enabled: root.bar.visible; onActivated: root.bar.settingsButton.click() }
}

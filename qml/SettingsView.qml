pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tunefox.Colour
import Tunefox.Engine
import Tunefox.Shell

// The settings screen: the theme row, the search switch, help and contact, and privacy and data (the
// analytics opt-out, clearing the favourites). Tab goes through them in reading order (the view scrolls to the
// focused one); Enter or Space presses it.
ElementItem {
    id: root
    required property ShellSettings view

    // Scrolls so that the item, with room for its focus ring, is in the view.
    function reveal(item: Item) {
        const margin = 16;
        const area = item.mapToItem(scroll.contentItem, 0, 0, item.width, item.height);
        let y = scroll.contentY;
        if (area.y + area.height + margin > y + scroll.height) y = area.y + area.height + margin - scroll.height;
        if (area.y - margin < y) y = area.y - margin;
        scroll.contentY = Math.max(0, Math.min(y, scroll.contentHeight - scroll.height));
    }

    // A heading over a group of rows.
    component Heading: Text {
        topPadding: 10
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.bold: true
        font.capitalization: Font.AllUppercase
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // One row that does what it says: its caption, a line under it, and an arrow.
    component SettingRow: AbstractButton {
        id: row
        required property UiButton button
        property string detail
        // "\u203A" for a screen or window, "\u2197" for what opens outside the app.
        property string glyph: "\u203A"

        width: parent ? parent.width : 0
        leftPadding: 16
        rightPadding: 44
        topPadding: 10
        bottomPadding: 10
        implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.description: detail
        onClicked: button.click()
        Keys.onReturnPressed: button.click()
        Keys.onEnterPressed: button.click()
        onActiveFocusChanged: if (activeFocus) root.reveal(row)

        background: Rectangle {
            radius: 12
            color: row.down ? Qt.lighter(Theme.surface, 1.3) : Theme.surface
            FocusRing { shown: row.visualFocus; radius: 14 }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: row.glyph
                color: Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 20
                Accessible.ignored: true
            }
        }
        // The captions in the middle of the row's height.
        contentItem: Item {
            implicitHeight: children[0].implicitHeight
            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: row.text
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    visible: row.detail.length > 0
                    text: row.detail
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // One theme of the row, drawn in its own colours; the outline rings the chosen one.
    component ThemeChoice: AbstractButton {
        id: choice
        required property ThemeToggle toggle
        required property ThemePalette sample

        height: 88
        focusPolicy: Qt.StrongFocus
        checkable: false
        Accessible.role: Accessible.RadioButton
        Accessible.name: qsTr("%1 theme").arg(toggle.name)
        Accessible.checkable: true
        Accessible.checked: toggle.toggle.isOn
        onClicked: toggle.toggle.click()
        Keys.onReturnPressed: toggle.toggle.click()
        Keys.onEnterPressed: toggle.toggle.click()
        onActiveFocusChanged: if (activeFocus) root.reveal(choice)

        background: Item {
            ElementItem {
                element: choice.toggle.outline
                anchors.fill: parent
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: "transparent"
                    border.width: 3
                    border.color: Theme.accent
                }
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: 6
                radius: 11
                gradient: Gradient {
                    GradientStop { position: 0.0; color: choice.sample.backgroundLight }
                    GradientStop { position: 1.0; color: choice.sample.background }
                }
                border.width: 1
                border.color: choice.sample.surface
            }
            FocusRing { shown: choice.visualFocus; radius: 18 }
        }
        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: 8
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4
                    Rectangle { width: 14; height: 14; radius: 7; color: choice.sample.accent }
                    Rectangle { width: 14; height: 14; radius: 7; color: choice.sample.surface }
                    Rectangle { width: 14; height: 14; radius: 7; color: choice.sample.text }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: choice.toggle.name
                    color: choice.sample.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.bold: choice.toggle.toggle.isOn
                    Accessible.ignored: true
                }
            }
        }
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentHeight: page.height + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: page
            width: Math.min(root.width - 32, 640)
            x: (root.width - width) / 2
            y: 8
            spacing: 10

            Text {
                height: 48
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Settings")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 26
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Heading { text: qsTr("Theme") }
            Item {
                width: parent.width
                height: 88
                Accessible.role: Accessible.Grouping
                Accessible.name: qsTr("Theme")
                readonly property real choiceWidth: (width - 2 * 12) / 3
                ThemeChoice {
                    x: 0
                    width: parent.choiceWidth
                    toggle: root.view.standardTheme
                    sample: root.view.standardSample
                }
                ThemeChoice {
                    x: parent.choiceWidth + 12
                    width: parent.choiceWidth
                    toggle: root.view.premiumTheme
                    sample: root.view.premiumSample
                }
                ThemeChoice {
                    x: 2 * (parent.choiceWidth + 12)
                    width: parent.choiceWidth
                    toggle: root.view.lifetimeTheme
                    sample: root.view.lifetimeSample
                }
            }

            Heading { text: qsTr("Search") }
            Rectangle {
                width: parent.width
                height: Math.max(64, searchCaptions.implicitHeight + 24)
                radius: 12
                color: Theme.surface
                Column {
                    id: searchCaptions
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.right: spotifySwitch.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        text: qsTr("Only Apple Music's own playlists")
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        width: parent.width
                        text: qsTr("Search leaves out playlists that listeners made")
                        color: Theme.textDim
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                ToggleSwitch {
                    id: spotifySwitch
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    toggle: root.view.spotifyToggle
                    button: root.view.spotifyButton
                    Accessible.name: qsTr("Search only Apple Music's own playlists")
                    onActiveFocusChanged: if (activeFocus) root.reveal(spotifySwitch)
                }
            }

            Heading { text: qsTr("Help and contact") }
            SettingRow {
                text: qsTr("How to Play")
                button: root.view.howToPlayButton
            }
            SettingRow {
                text: qsTr("FAQ")
                detail: qsTr("Questions players ask")
                button: root.view.faqButton
            }
            SettingRow {
                text: qsTr("Contact Us")
                glyph: "\u2197"
                detail: qsTr("Writes a mail to support")
                button: root.view.contactButton
            }
            SettingRow {
                text: qsTr("Credits")
                button: root.view.creditsButton
            }

            Heading { text: qsTr("Privacy and data") }
            SettingRow {
                text: qsTr("Privacy Policy")
                glyph: "\u2197"
                detail: qsTr("Opens in the browser")
                button: root.view.privacyPolicyButton
            }
            ElementItem {
                element: root.view.optOutButton.element
                width: parent.width
                height: optOut.height
                SettingRow {
                    id: optOut
                    text: qsTr("Analytics")
                    detail: qsTr("What we collect, and opting out")
                    button: root.view.optOutButton
                }
            }
            SettingRow {
                text: qsTr("Clear Favourites")
                detail: qsTr("Removes every playlist from your favourites")
                button: root.view.clearFavouritesButton
            }
        }
    }
}

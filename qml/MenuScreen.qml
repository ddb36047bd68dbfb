pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tunefox.App
import Tunefox.Engine
import Tunefox.Menu

// The menu: the top bar, one of the four screens the bottom bar switches between, and the bottom bar. The
// home screen (today's featured playlist, the curated playlists, a list on a phone and a grid on a wide
// window, and the group leaving soon) is the Flickable below; the other three are views of their own.
//
// Keys on the home screen: Tab goes through the cards and their hearts in reading order (and the
// leaving-soon info button); Up and Down move through the list, and Left and Right too through the grid,
// from one group into the next; Enter or Space opens the focused card's game (or presses the heart). The
// view scrolls to keep the focus in sight, and the focus comes back to its card when the menu shows again
// after a game.
Item {
    id: root
    required property MenuScreen screen
    readonly property PlaylistLoader home: screen.home
    // A list on a phone; tiles of about 250 pixels on wider windows.
    readonly property int columns: width >= 680 ? Math.max(2, Math.floor(Math.min(width - 32, 1100) / 250)) : 1
    // The control inside the page that had the focus last, for when the menu shows again.
    property Item lastFocus: null
    anchors.fill: parent

    // The cards in three groups, in reading order: the featured card, the curated ones, those leaving soon.
    function groupCount(group: int): int {
        if (group === 0) return featured.visible ? 1 : 0;
        if (group === 1) return curated.count;
        return leavingSoon.visible ? leavingCards.count : 0;
    }
    function cardAt(group: int, index: int): Item {
        return group === 0 ? featured : group === 1 ? curated.itemAt(index) : leavingCards.itemAt(index);
    }
    function groupColumns(group: int): int {
        return group === 0 ? 1 : root.columns;
    }
    // The card an arrow key leads to from a card, or null at the ends.
    function neighbour(group: int, index: int, key: int): Item {
        const columns = groupColumns(group);
        const count = groupCount(group);
        const column = index % columns;
        let target = -1;
        let into = group;
        if (key === Qt.Key_Left || key === Qt.Key_Right) {
            if (root.columns === 1) return null;
            target = index + (key === Qt.Key_Right ? 1 : -1);
        } else if (key === Qt.Key_Down) {
            // Straight down, or to the last card of a shorter row below.
            if (index + columns < count) target = index + columns;
            else if (Math.floor(index / columns) < Math.floor((count - 1) / columns)) target = count - 1;
        } else {
            target = index - columns;
        }
        if (target >= 0 && target < count) return cardAt(group, target);
        // Past the group's edge: the next group with cards, at the same column.
        const step = key === Qt.Key_Down || key === Qt.Key_Right ? 1 : -1;
        for (into = group + step; into >= 0 && into <= 2; into += step) {
            const size = groupCount(into);
            if (size === 0) continue;
            if (key === Qt.Key_Right) return cardAt(into, 0);
            if (key === Qt.Key_Left) return cardAt(into, size - 1);
            const intoColumns = groupColumns(into);
            const row = step > 0 ? 0 : Math.floor((size - 1) / intoColumns) * intoColumns;
            return cardAt(into, Math.min(row + Math.min(column, intoColumns - 1), size - 1));
        }
        return null;
    }
    function arrow(event: KeyEvent, group: int, index: int) {
        if (event.key !== Qt.Key_Up && event.key !== Qt.Key_Down && event.key !== Qt.Key_Left
                && event.key !== Qt.Key_Right)
            return;
        event.accepted = true;
        const next = neighbour(group, index, event.key);
        if (next) next.forceActiveFocus(Qt.TabFocusReason);
    }

    // From the info button, between the curated cards above it and those leaving soon below it.
    function arrowFromInfo(event: KeyEvent) {
        if (event.key !== Qt.Key_Up && event.key !== Qt.Key_Down) return;
        event.accepted = true;
        const next = event.key === Qt.Key_Down ? cardAt(2, 0)
                   : curated.count > 0 ? cardAt(1, curated.count - 1) : featured;
        if (next) next.forceActiveFocus(Qt.TabFocusReason);
    }

    function within(item: Item, ancestor: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === ancestor) return true;
        }
        return false;
    }
    // Scrolls so that the item, with a margin for its focus ring, is in the view.
    function reveal(item: Item) {
        const margin = 16;
        const area = item.mapToItem(scroll.contentItem, 0, 0, item.width, item.height);
        let y = scroll.contentY;
        if (area.y + area.height + margin > y + scroll.height) y = area.y + area.height + margin - scroll.height;
        if (area.y - margin < y) y = area.y - margin;
        // Up at the featured card (or anything as high): the whole top, with the name above it.
        if (area.y <= page.y + header.height + page.spacing) y = 0;
        scroll.contentY = Math.max(0, Math.min(y, scroll.contentHeight - scroll.height));
    }

    Connections {
        target: root.Window
        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem;
            if (item && root.within(item, page)) {
                root.lastFocus = item;
                root.reveal(item);
            } else if (root.shown && root.lastFocus && root.nowhere(item)) {
                // The screen that had it went (the game, unloaded after the menu showed again).
                restore.restart();
            }
        }
    }
    // Back from a game: the card that opened it has the focus again (if the keyboard had it there).
    // (The screen's root goes before this file when the app quits.)
    readonly property bool shown: screen !== null && screen.visible
    onShownChanged: {
        if (shown && lastFocus) {
            restore.restart();
        } else if (!shown) {
            // A hidden card keeps the focus it had, and would take the keys meant for the game.
            const item = root.Window.activeFocusItem;
            if (item && within(item, page)) item.focus = false;
        }
    }
    Timer {
        id: restore
        interval: 0
        onTriggered: root.restoreFocus()
    }
    // No control has the focus: the window, or the scope of a screen whose control went.
    function nowhere(item: Item): bool {
        return !item || root.within(root, item) || item instanceof Loader;
    }
    function restoreFocus() {
        const item = root.lastFocus;
        if (item && item.visible && root.shown && nowhere(root.Window.activeFocusItem))
            item.forceActiveFocus(Qt.TabFocusReason);
    }

    Flickable {
        id: scroll
        anchors.fill: views
        // Cards scrolled past the bars go under neither.
        clip: true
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

            // The name and the line under it, or beside it where there is room.
            Flow {
                id: header
                readonly property bool oneLine: brand.implicitWidth + spacing + tagline.implicitWidth <= width
                width: parent.width
                spacing: 10
                Text {
                    id: brand
                    text: "Tunefox"
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: 30
                    font.bold: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    id: tagline
                    height: header.oneLine ? brand.height : implicitHeight
                    verticalAlignment: Text.AlignBottom
                    bottomPadding: header.oneLine ? 6 : 0
                    text: qsTr("one track a day, six guesses")
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            PlaylistCard {
                id: featured
                width: parent.width
                card: root.screen.featured.card
                layout: "featured"
                Keys.onPressed: event => root.arrow(event, 0, 0)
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
                    id: curated
                    model: root.home.cards
                    delegate: PlaylistCard {
                        required property Playlist object
                        required property int index
                        width: (page.width - (root.columns - 1) * 12) / root.columns
                        card: object
                        layout: root.columns > 1 ? "grid" : "list"
                        Keys.onPressed: event => root.arrow(event, 1, index)
                    }
                }
            }

            ElementItem {
                id: leavingSoon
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
                            id: info
                            width: 32; height: 32
                            flat: true
                            focusPolicy: Qt.TabFocus
                            Accessible.name: qsTr("About playlists leaving soon")
                            Keys.onPressed: event => root.arrowFromInfo(event)
                            Keys.onReturnPressed: info.clicked()
                            Keys.onEnterPressed: info.clicked()
                            contentItem: Text {
                                text: "i"
                                color: Theme.textDim
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                radius: 16
                                color: "transparent"
                                border.color: info.activeFocus ? Theme.accent : Theme.textDim
                                border.width: info.activeFocus ? 3 : 1.5
                            }
                            onClicked: root.home.leavingSoonInfoButton.click()
                        }
                    }
                    Grid {
                        width: parent.width
                        columns: root.columns
                        columnSpacing: 12
                        rowSpacing: 12
                        Repeater {
                            id: leavingCards
                            model: root.home.leavingSoonCards
                            delegate: PlaylistCard {
                                required property Playlist object
                                required property int index
                                width: (page.width - (root.columns - 1) * 12) / root.columns
                                card: object
                                layout: root.columns > 1 ? "grid" : "list"
                                Keys.onPressed: event => root.arrow(event, 2, index)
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
        view: root.screen.settings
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

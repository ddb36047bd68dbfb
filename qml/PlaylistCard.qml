import QtQuick
import Tunefox.Engine
import Tunefox.Menu

// One playlist card in a list row, a grid tile or the featured slot. Its colours come from the artwork's
// palette, its inks from the card (picked by contrast). It takes the keyboard's focus: Enter or Space opens
// its game, the ring shows where the focus is.
ElementItem {
    id: root
    required property Playlist card
    // "list", "grid" or "featured"
    property string layout: "list"

    readonly property bool featured: layout === "featured"
    readonly property bool tile: layout === "grid"
    // The featured card across a wide window: its artwork large, its texts beside it.
    readonly property bool wide: featured && width >= 640
    readonly property real artSize: wide ? Math.min(240, width * 0.26)
                                         : featured ? Math.min(120, width * 0.36) : tile ? width - 24 : 76
    // The featured card's label row on a narrow window, above the artwork (the heart sits in it).
    readonly property real labelRow: featured && !wide ? 44 : 0
    readonly property string title: card.playlistTitleText.text
    readonly property string songCount: card.songCountText ? card.songCountText.text : ""
    readonly property bool playedToday: card.completedOverlay.active

    element: card.element
    followMoves: true
    implicitHeight: wide ? artSize + 32 : featured ? labelRow + artSize + 12 : tile ? artSize + 84 : 100

    activeFocusOnTab: true
    Keys.onReturnPressed: root.card.mainButton.click()
    Keys.onEnterPressed: root.card.mainButton.click()
    Keys.onSpacePressed: root.card.mainButton.click()

    Accessible.role: Accessible.Button
    Accessible.name: {
        if (title.length === 0) return qsTr("Playlist loading");
        const parts = [featured ? qsTr("Today's featured playlist: %1").arg(title) : title];
        if (songCount.length > 0) parts.push(songCount);
        parts.push(playedToday ? qsTr("played today") : qsTr("not played today"));
        return parts.join(", ");
    }
    Accessible.description: card.descriptionText ? card.descriptionText.text : ""
    Accessible.focusable: true
    Accessible.focused: activeFocus
    Accessible.onPressAction: root.card.mainButton.click()

    // The focus ring, clear of the card's edge, over the page's dark background.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -5
        radius: Theme.radius + 5
        color: "transparent"
        border.width: 3
        border.color: Theme.accent
        visible: root.activeFocus
    }

    // Far from the screen a card is only its frame: a long list costs little beyond the cards near the
    // screen, and those are drawn before they scroll into view.
    Loader {
        anchors.fill: parent
        active: root.card.nearScreen
        Component.onCompleted: setSource(Qt.resolvedUrl("PlaylistCardContent.qml"), { frame: root })
    }
}

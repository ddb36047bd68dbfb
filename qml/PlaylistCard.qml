import QtQuick
import Tunefox.Engine
import Tunefox.Menu

// One playlist card in a list row, a grid tile or the featured slot. Its colours come from the artwork's
// palette; the text turns dark on a light palette.
ElementItem {
    id: root
    required property Playlist card
    // "list", "grid" or "featured"
    property string layout: "list"

    readonly property bool featured: layout === "featured"
    readonly property bool tile: layout === "grid"
    readonly property real artSize: featured ? Math.min(150, width * 0.38) : tile ? width - 24 : 76

    element: card.element
    followMoves: true
    implicitHeight: featured ? artSize + 32 : tile ? artSize + 84 : 100

    // Far from the screen a card is only its frame: a long list costs little beyond the cards near the
    // screen, and those are drawn before they scroll into view.
    Loader {
        anchors.fill: parent
        active: root.card.nearScreen
        Component.onCompleted: setSource(Qt.resolvedUrl("PlaylistCardContent.qml"), { frame: root })
    }
}

import QtQuick
import Tunefox.Engine

// Draws one element of the C++ model: its active state, alpha, scale and rotation about its pivot,
// its anchored position (an offset from where the layout puts the item, y up) and its preferred size.
// It reports where it ended up on screen back to the element; with `followMoves` it also does so each
// frame, for items inside something that scrolls.
Item {
    id: item
    property Element element: null
    property bool followMoves: false
    // The size used when the element has no preference.
    property real defaultWidth: 0
    property real defaultHeight: 0

    readonly property point pivot: element ? element.pivot : Qt.point(0.5, 0.5)

    visible: element !== null && element.activeInHierarchy
    opacity: element ? element.alpha : 1
    implicitWidth: element && element.preferredWidth >= 0 ? element.preferredWidth : defaultWidth
    implicitHeight: element && element.preferredHeight >= 0 ? element.preferredHeight : defaultHeight
    transform: [
        Scale {
            origin.x: item.width * item.pivot.x
            origin.y: item.height * (1 - item.pivot.y)
            xScale: item.element ? item.element.scale.x : 1
            yScale: item.element ? item.element.scale.y : 1
        },
        Rotation {
            origin.x: item.width * item.pivot.x
            origin.y: item.height * (1 - item.pivot.y)
            angle: item.element ? -item.element.rotation : 0
        },
        Translate {
            x: item.element ? item.element.anchoredPosition.x : 0
            y: item.element ? -item.element.anchoredPosition.y : 0
        }
    ]

    function reportScreenRect() {
        if (element && visible && width > 0 && height > 0)
            element.screenRect = mapToItem(null, 0, 0, width, height)
    }
    onXChanged: reportScreenRect()
    onYChanged: reportScreenRect()
    onWidthChanged: reportScreenRect()
    onHeightChanged: reportScreenRect()
    onVisibleChanged: reportScreenRect()
    onElementChanged: reportScreenRect()

    Connections {
        target: item.followMoves ? item.Window.window : null
        function onAfterAnimating() { item.reportScreenRect() }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Tunefox.Engine
import Tunefox.Shell

// A record's seven bars side by side: won on guess 1 to 6, then lost. Each bar is as high as its share of the
// tallest (its element's upper anchor), with its count written on it, or just above it where it is too low
// to hold it, and its guess under it.
Item {
    id: chart
    required property Stats stats
    readonly property int captionHeight: 20
    readonly property int countHeight: 20
    readonly property real slotWidth: (width - 6 * row.spacing) / 7
    implicitHeight: 150
    Accessible.role: Accessible.Chart
    Accessible.name: qsTr("Guesses per game")

    // Where every bar stands.
    Rectangle {
        x: 0
        y: chart.height - chart.captionHeight - 1
        width: chart.width
        height: 1
        color: Theme.textDim
        opacity: 0.5
    }
    Row {
        id: row
        anchors.fill: parent
        spacing: 6
        Repeater {
            model: chart.stats.bars
            delegate: Item {
                id: slot
                required property UiLabel object
                required property int index
                readonly property bool lost: index === 6
                readonly property string caption: lost ? "\u2715" : String(index + 1)
                readonly property real fraction: object.element.anchorMax.y - object.element.anchorMin.y
                readonly property real room: height - chart.captionHeight - chart.countHeight
                readonly property real barHeight: Math.round(room * fraction)
                // A count fits inside its bar once the bar is as high as the count's line.
                readonly property bool countInside: barHeight >= chart.countHeight
                width: chart.slotWidth
                height: row.height
                Accessible.role: Accessible.StaticText
                Accessible.name: lost ? qsTr("Lost: %1").arg(object.text)
                                      : qsTr("Won on guess %1: %2").arg(index + 1).arg(object.text)

                ElementItem {
                    id: bar
                    element: slot.object.element
                    x: 0
                    y: slot.height - chart.captionHeight - height
                    width: slot.width
                    height: slot.barHeight
                    Rectangle {
                        anchors.fill: parent
                        radius: 4
                        color: slot.lost ? Theme.textDim : Theme.accent
                    }
                }
                Text {
                    x: 0
                    y: slot.countInside ? bar.y : bar.y - chart.countHeight
                    width: slot.width
                    height: chart.countHeight
                    text: slot.object.text
                    color: slot.countInside ? Theme.background : Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.bold: true
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Accessible.name: slot.Accessible.name
                }
                Text {
                    x: 0
                    y: slot.height - chart.captionHeight
                    width: slot.width
                    height: chart.captionHeight
                    text: slot.caption
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Accessible.name: slot.Accessible.name
                }
            }
        }
    }
}

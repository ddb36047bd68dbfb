import QtQuick
import QtQuick.Controls
import Tunefox.Engine
import Tunefox.Shell

// Today's results in a panel: its header opens it to show the chart and closes it again. Its height follows
// the container's animated preferred height, scaled from the layout's units so that closed it holds just
// the header and the figures.
ElementItem {
    id: panel
    required property TodaysStats today
    // Set by the window: Tab's way out of the panel, both ways.
    property Item nextControl: null
    readonly property alias header: header
    readonly property real unit: closed.height / today.collapsedHeight

    element: today.todaysStatsContainer
    height: today.todaysStatsContainer.preferredHeight * unit
    clip: true
    Accessible.role: Accessible.Grouping
    Accessible.name: today.titleText.text

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.backgroundLight
    }
    Column {
        id: closed
        width: parent.width
        topPadding: 4
        bottomPadding: 12
        AbstractButton {
            id: header
            width: parent.width
            height: 44
            focusPolicy: Qt.TabFocus
            KeyNavigation.tab: panel.nextControl
            KeyNavigation.backtab: panel.nextControl
            Keys.onReturnPressed: header.clicked()
            Keys.onEnterPressed: header.clicked()
            Accessible.role: Accessible.Button
            Accessible.name: panel.today.expanded ? qsTr("%1, hide the chart").arg(panel.today.titleText.text)
                                                  : qsTr("%1, show the chart").arg(panel.today.titleText.text)
            onClicked: panel.today.headerButton.click()
            background: Item {
                FocusRing { shown: header.visualFocus; radius: 10; gap: -2 }
            }
            contentItem: Item {
                Text {
                    anchors { left: parent.left; leftMargin: 14; right: parent.right; rightMargin: 48; verticalCenter: parent.verticalCenter }
                    text: panel.today.titleText.text
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                    elide: Text.ElideRight
                    Accessible.name: header.Accessible.name
                }
                ElementItem {
                    element: panel.today.dropdownArrow
                    anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                    width: 20
                    height: 20
                    Text {
                        anchors.centerIn: parent
                        text: "\u25BE"
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 18
                        Accessible.ignored: true
                    }
                }
            }
        }
        StatsFigures {
            x: 8
            width: parent.width - 16
            stats: panel.today
        }
    }
    // Shown only once the panel has grown, gone at once when it closes.
    ElementItem {
        element: panel.today.expandedContainer
        anchors { top: closed.bottom; left: parent.left; right: parent.right; margins: 12; topMargin: 0 }
        height: panel.today.expandedHeight * panel.unit - closed.height - 12
        StatsChart {
            anchors.fill: parent
            stats: panel.today
        }
    }
}

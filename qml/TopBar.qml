import QtQuick
import QtQuick.Controls
import Tunefox.Engine
import Tunefox.Menu

// The menu's top bar: the streak (greyed until it has been extended today), which opens the streak window,
// and the statistics button.
ElementItem {
    id: root
    required property MenuTopBar bar
    readonly property bool extendedToday: !root.bar.streakOverlay.active

    element: bar.element
    implicitHeight: 60
    // Lined up with the screens' column on a wide window.
    readonly property real margin: (width - Math.min(width - 32, 1100)) / 2

    component BarButton: AbstractButton {
        id: control
        height: 44
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        background: Rectangle {
            radius: height / 2
            color: control.down ? Qt.lighter(Theme.surface, 1.3) : Theme.surface
            border.width: control.visualFocus ? 2 : 0
            border.color: Theme.accent
        }
    }

    BarButton {
        id: streak
        anchors.left: parent.left
        anchors.leftMargin: root.margin
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 14
        rightPadding: 14
        Accessible.name: root.extendedToday
                         ? qsTr("Streak: %1, played today").arg(root.bar.streakText.text)
                         : qsTr("Streak: %1, not played today").arg(root.bar.streakText.text)
        onClicked: root.bar.streakButton.click()
        contentItem: Row {
            spacing: 6
            Item {
                width: 22
                height: 26
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    anchors.centerIn: parent
                    text: "\u26A1"
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                }
                // Laid over the icon until today's win.
                ElementItem {
                    element: root.bar.streakOverlay
                    anchors.fill: parent
                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: Theme.surface
                        opacity: 0.7
                    }
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.bar.streakText.text
                color: root.extendedToday ? Theme.text : Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
            }
        }
    }

    BarButton {
        anchors.right: parent.right
        anchors.rightMargin: root.margin
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        Accessible.name: qsTr("Statistics")
        onClicked: root.bar.statsButton.click()
        // A small bar chart.
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 3
                Repeater {
                    model: [9, 16, 12]
                    Rectangle {
                        required property int modelData
                        anchors.bottom: parent.bottom
                        width: 4
                        height: modelData
                        radius: 1
                        color: Theme.text
                    }
                }
            }
        }
    }
}

pragma ComponentBehavior: Bound

import QtQuick
import Tunefox.Engine
import Tunefox.Shell

// What the how-to-play window shows inside its frame: four pages, one at a time, with Back and Next, and
// "Let's play" on the last one.
WindowContents {
    id: howTo
    // The window's root behaviour.
    required property HowToPlay view
    spacing: 18
    // Opened, the button that pages on; on the last page, the one that starts playing.
    firstFocus: next.visible ? next : play
    firstControl: back
    lastControl: play
    // Once the paging has settled.
    Timer {
        id: refocus
        interval: 0
        onTriggered: if (howTo.firstFocus.visible) howTo.firstFocus.forceActiveFocus(Qt.TabFocusReason)
    }

    // One page: a large glyph over a heading and a few lines.
    component Page: ElementItem {
        id: page
        required property string glyph
        required property string heading
        required property string body
        readonly property real contentHeight: texts.implicitHeight
        width: howTo.width
        height: pages.height
        Accessible.role: Accessible.Pane
        Accessible.name: heading
        Column {
            id: texts
            width: parent.width
            spacing: 10
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.glyph
                color: Theme.accent
                font.family: Theme.fontFamily
                font.pixelSize: 44
            }
            Text {
                width: parent.width
                text: page.heading
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                width: parent.width
                text: page.body
                color: Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 15
                lineHeight: 1.15
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // As high as the longest page, so that the window keeps its size while paging.
    Item {
        id: pages
        width: howTo.width
        height: Math.max(one.contentHeight, two.contentHeight, three.contentHeight, four.contentHeight)
        Page {
            id: one
            element: howTo.view.info01
            glyph: "\u266B"
            heading: qsTr("One track a day")
            body: qsTr("Every playlist hides a track of the day, the same for everyone who plays it today.")
        }
        Page {
            id: two
            element: howTo.view.info02
            glyph: "\u25B6"
            heading: qsTr("Listen")
            body: qsTr("Press play to hear the first second. Each skip or wrong guess lets you hear a longer part.")
        }
        Page {
            id: three
            element: howTo.view.info03
            glyph: "\u2714"
            heading: qsTr("Guess")
            body: qsTr("Type, pick the track from the playlist's own songs and submit. You have six tries.")
        }
        Page {
            id: four
            element: howTo.view.info04
            glyph: "\u26A1"
            heading: qsTr("Keep your streak")
            body: qsTr("Win every day to grow your streak, share your squares, and come back tomorrow for a new track.")
        }
    }

    // Which page of the four.
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("Page %1 of %2").arg(howTo.view.page + 1).arg(howTo.view.pageCount)
        Repeater {
            model: howTo.view.pageCount
            Rectangle {
                required property int index
                width: 8
                height: 8
                radius: 4
                color: index === howTo.view.page ? Theme.accent : Theme.textDim
                opacity: index === howTo.view.page ? 1 : 0.4
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        ElementItem {
            element: howTo.view.backButton.element
            width: back.implicitWidth
            height: back.implicitHeight
            PillButton {
                id: back
                KeyNavigation.backtab: howTo.frameButton
                KeyNavigation.tab: next
                // Paged away under the focus: it goes to the button that pages on.
                onVisibleChanged: if (!visible && activeFocus) refocus.restart()
                secondary: true
                text: qsTr("Back")
                onClicked: howTo.view.backButton.click()
            }
        }
        ElementItem {
            element: howTo.view.nextButton.element
            width: next.implicitWidth
            height: next.implicitHeight
            PillButton {
                id: next
                KeyNavigation.backtab: back
                KeyNavigation.tab: play
                // Paged away under the focus: it goes to the button that pages on.
                onVisibleChanged: if (!visible && activeFocus) refocus.restart()
                text: qsTr("Next")
                onClicked: howTo.view.nextButton.click()
            }
        }
        ElementItem {
            element: howTo.view.playButton.element
            width: play.implicitWidth
            height: play.implicitHeight
            PillButton {
                id: play
                KeyNavigation.backtab: next
                KeyNavigation.tab: howTo.frameButton
                // Paged away under the focus: it goes to the button that pages on.
                onVisibleChanged: if (!visible && activeFocus) refocus.restart()
                text: qsTr("Let's play")
                onClicked: howTo.view.playButton.click()
            }
        }
    }
}

import QtQuick
import Tunefox.Shell

// What the statistics window shows inside its frame: the results of all time over today's panel. It scrolls
// where the window is too short for both, and keeps the panel's header in sight when Tab brings it there.
WindowContents {
    id: contents
    required property StatsWindowView view
    firstControl: today.header
    lastControl: today.header

    Flickable {
        id: scroll
        width: contents.width
        height: Math.min(inner.implicitHeight, contents.availableHeight)
        contentHeight: inner.implicitHeight
        interactive: contentHeight > height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: inner
            width: scroll.width
            spacing: 12
            Text {
                width: parent.width
                text: contents.view.stats.titleText.text
                color: Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            StatsFigures {
                width: parent.width
                stats: contents.view.stats
            }
            StatsChart {
                width: parent.width
                stats: contents.view.stats
            }
            TodaysStatsPanel {
                id: today
                width: parent.width
                today: contents.view.today
                nextControl: contents.frameButton
            }
        }
    }
    Connections {
        target: today.header
        function onActiveFocusChanged() {
            if (!today.header.activeFocus) return;
            const top = today.y + today.header.y;
            if (top < scroll.contentY) scroll.contentY = top;
            else if (top + today.header.height > scroll.contentY + scroll.height)
                scroll.contentY = Math.min(top, scroll.contentHeight - scroll.height);
        }
    }
}

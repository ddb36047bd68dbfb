import QtQuick
import Tunefox.Shell

// What the statistics window shows inside its frame: the results of all time over today's panel. It scrolls
// where the window is too short for both, keeps the panel's header in sight when Tab brings it there, and
// brings the opened panel into sight.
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
    // Opened, the whole panel comes into sight, its header first where both do not fit.
    Connections {
        target: contents.view.today.expandedContainer
        function onActiveChanged() {
            if (!contents.view.today.expandedContainer.active) return;
            const end = Math.max(0, scroll.contentHeight - scroll.height);
            const down = Math.max(scroll.contentY, today.y + today.height - scroll.height);
            scroll.contentY = Math.max(0, Math.min(down, today.y, end));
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

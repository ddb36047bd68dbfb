pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tunefox.App
import Tunefox.Engine
import Tunefox.Game

// The game screen: the playlist's title, six guess rows, the play bar, the answer box with its suggestions,
// and at the end the results panel. Keyboard: typing goes to the answer box, Up/Down move through the
// suggestions, Enter picks the highlighted one (or the only one) and submits it, Ctrl+P plays or stops from
// anywhere, Space too outside the box, Tab moves between the controls, Escape closes the suggestions, then
// goes back.
FocusScope {
    id: root
    required property GameScreen screen
    readonly property GameController controller: screen.controller
    readonly property SongSearch search: screen.songSearch
    readonly property PlayArea playArea: screen.playArea
    readonly property Results results: screen.results
    // A desktop's window shows the keys; a phone has none.
    readonly property bool desktop: width >= 720
    // Rows and the artwork shrink on short windows, so that nothing overlaps down to 640 pixels.
    readonly property bool compact: page.height < 760
    readonly property bool playing: playArea.playingIcon.activeInHierarchy
    readonly property bool over: results.element.activeInHierarchy
    readonly property string playKeys: "Ctrl+P"
    anchors.fill: parent
    focus: true

    // Typing goes to the answer box from the start; once it has gone (the game is over), keys come here.
    Component.onCompleted: {
        if (root.controller.inputHolder.activeInHierarchy) answerBox.forceActiveFocus()
        else root.takeKeys()
    }
    Connections {
        target: root.controller.inputHolder
        function onActiveInHierarchyChanged() {
            if (!root.controller.inputHolder.activeInHierarchy) root.takeKeys()
        }
    }
    // After a skip or a miss the next thing to do is type again, wherever the keyboard was.
    readonly property int guessNumber: controller.currentGuess
    onGuessNumberChanged: {
        if (root.controller.inputHolder.activeInHierarchy) answerBox.forceActiveFocus()
    }
    // The scope would hand its focus on to the hidden box: the box lets go first.
    function takeKeys() {
        answerBox.focus = false
        root.forceActiveFocus()
    }
    function play() { root.playArea.playButton.click() }
    function isPlayKey(event: KeyEvent): bool {
        return event.key === Qt.Key_P && (event.modifiers & Qt.ControlModifier)
    }
    Keys.onPressed: (event) => {
        if (root.isPlayKey(event)) {
            root.play()
            event.accepted = true
        }
    }
    Keys.onEscapePressed: controller.backButton.click()
    Keys.onSpacePressed: root.play()

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.backgroundLight }
            GradientStop { position: 1.0; color: Theme.background }
        }
    }

    // Where the window is wide enough, the playlist's statistics stand beside the results.
    readonly property bool statsBeside: over && (width - page.width) / 2 >= 300
    component StatsCard: ElementItem {
        id: card
        element: root.screen.stats.element
        height: statsColumn.implicitHeight + 24
        Accessible.role: Accessible.Grouping
        Accessible.name: qsTr("Your results: %1").arg(root.screen.stats.titleText.text)
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.surface
            // Tab stops here where the card scrolls into sight: a keyboard has no other way down to it.
            FocusRing { shown: card.activeFocus; radius: 12; gap: 2 }
        }
        Column {
            id: statsColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10
            Text {
                width: parent.width
                text: qsTr("Your results: %1").arg(root.screen.stats.titleText.text)
                color: Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.bold: true
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            StatsFigures {
                width: parent.width
                stats: root.screen.stats
            }
            StatsChart {
                width: parent.width
                height: 130
                stats: root.screen.stats
            }
        }
    }
    Item {
        anchors { left: page.right; leftMargin: 24; top: page.top; topMargin: 64 + 16 }
        width: Math.min(340, (root.width - page.width) / 2 - 48)
        height: sideStats.height
        visible: root.statsBeside
        StatsCard {
            id: sideStats
            width: parent.width
        }
    }

    Item {
        id: page
        width: Math.min(parent.width, 560)
        // A tall desktop window keeps the screen together in its middle.
        height: Math.min(parent.height, 920)
        anchors.centerIn: parent

        // Title bar: the back button and the playlist's name, on two lines when one is not enough.
        Item {
            id: titleBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 64
            RoundButton {
                id: back
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                width: 44; height: 44
                flat: true
                focusPolicy: Qt.TabFocus
                Accessible.name: qsTr("Back to the playlists")
                Keys.onReturnPressed: back.clicked()
                Keys.onEnterPressed: back.clicked()
                contentItem: Text {
                    text: "\u2190"
                    color: Theme.text
                    font.pixelSize: 24
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Item {
                    FocusRing { shown: back.visualFocus; radius: height / 2; gap: 0 }
                }
                onClicked: root.controller.backButton.click()
            }
            Text {
                anchors {
                    left: back.right; leftMargin: 8; right: parent.right; rightMargin: 64
                    top: parent.top; bottom: parent.bottom
                }
                text: root.controller.titleText.text
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.bold: true
                fontSizeMode: Text.Fit
                minimumPixelSize: 15
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        // The six guesses, each with its outcome as a symbol beside the colour.
        ElementItem {
            id: guesses
            element: root.controller.guessHolder
            anchors { left: parent.left; right: parent.right; top: titleBar.bottom; leftMargin: 16; rightMargin: 16 }
            height: column.implicitHeight
            readonly property int rowHeight: root.compact ? 38 : 44
            readonly property int spacing: root.compact ? 6 : 8
            Column {
                id: column
                width: parent.width
                spacing: guesses.spacing
                Repeater {
                    model: root.controller.guesses
                    delegate: Rectangle {
                        id: row
                        required property Guess object
                        required property int index
                        readonly property bool made: object.status >= 0
                        width: column.width
                        height: guesses.rowHeight
                        // The open suggestions take the place of the rows they would cover.
                        visible: !suggestionPanel.visible
                                 || guesses.y + index * (height + column.spacing) + height + 6 <= suggestionPanel.y
                        radius: 10
                        color: Theme.surface
                        border.width: root.controller.currentGuess === index ? 2 : 0
                        border.color: Qt.rgba(1, 1, 1, 0.25)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: !made ? qsTr("Guess %1: not made yet").arg(index + 1)
                                         : object.status === 0 ? qsTr("Guess %1: %2").arg(index + 1).arg(object.statusText)
                                         : qsTr("Guess %1: %2, %3").arg(index + 1).arg(object.statusText).arg(object.text.text)
                        Rectangle {
                            id: badge
                            visible: row.object.image.visible
                            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                            width: parent.height - 12; height: width
                            radius: 6
                            color: row.object.image.color
                            Text {
                                anchors.centerIn: parent
                                // Skipped, wrong, partly right, correct: a shape for each, not the colour alone.
                                text: ["\u21B7", "\u2715", "\u25D0", "\u2713"][Math.max(0, row.object.status)]
                                color: row.object.status === 2 ? Theme.background : Theme.text
                                font.family: Theme.fontFamily
                                font.pixelSize: 16
                                font.bold: true
                                Accessible.ignored: true
                            }
                        }
                        Text {
                            visible: row.object.text.visible
                            anchors { fill: parent; leftMargin: badge.width + 16; rightMargin: 12 }
                            text: row.object.text.text
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                            Accessible.name: row.Accessible.name
                        }
                    }
                }
            }
        }

        // Which guess, and how much of the track it may hear.
        Text {
            id: guessHint
            anchors { left: parent.left; right: parent.right; bottom: bottom.top; bottomMargin: 12 }
            visible: root.controller.guessHolder.activeInHierarchy
            readonly property real seconds: root.playArea.skipBar.value
            text: qsTr("Guess %1 of 6 \u00B7 %2").arg(Math.min(6, root.controller.currentGuess + 1))
                      .arg(seconds === 1 ? qsTr("1 second") : qsTr("%1 seconds").arg(seconds))
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 14
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            Accessible.name: text
        }

        // The suggestions open upwards over the guesses, above the play bar and the play button, which stay
        // in reach. The rows' element lives in the answer box's holder: they go with it.
        ElementItem {
            id: suggestionPanel
            element: root.search.suggestions
            anchors { left: parent.left; right: parent.right; bottom: guessHint.top; margins: 16; bottomMargin: 6 }
            readonly property int rowHeight: 46
            readonly property int room: Math.floor((guessHint.y - 6 - titleBar.height - 8) / rowHeight)
            height: list.count > 0 ? Math.min(list.count, 5, room) * rowHeight : notice.height
            z: 2
            Rectangle { anchors.fill: parent; radius: 10; color: Theme.surface; border.color: Qt.rgba(1, 1, 1, 0.12) }
            ListView {
                id: list
                anchors.fill: parent
                visible: count > 0
                clip: true
                model: root.search.rows
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Suggestions")
                Connections {
                    target: root.search.scrollRect
                    function onPositionChanged() {
                        if (root.search.scrollRect.position === 0) list.positionViewAtBeginning()
                    }
                }
                Connections {
                    target: root.search
                    function onHighlightedChanged() {
                        if (root.search.highlighted >= 0) list.positionViewAtIndex(root.search.highlighted, ListView.Contain)
                    }
                }
                onCountChanged: positionViewAtBeginning()
                delegate: ItemDelegate {
                    id: suggestion
                    required property Suggestion object
                    required property int index
                    width: ListView.view.width
                    height: suggestionPanel.rowHeight
                    highlighted: index === root.search.highlighted
                    focusPolicy: Qt.NoFocus
                    // A new search destroys the rows before the list lets go of their delegates.
                    readonly property string label: object ? object.text.text : ""
                    Accessible.name: label
                    Accessible.selected: highlighted
                    contentItem: Text {
                        text: suggestion.label
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        color: suggestion.highlighted || suggestion.down ? Qt.rgba(1, 1, 1, 0.14) : "transparent"
                        border.width: suggestion.highlighted ? 2 : 0
                        border.color: Theme.text
                        radius: 10
                    }
                    onClicked: if (object) object.button.click()
                }
            }
            ElementItem {
                id: notice
                element: root.search.noSuggestions
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 46
                Text {
                    anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                    text: qsTr("No tracks of this playlist match")
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }
        }

        // The results panel, in the guesses' place; it scrolls only where a window is too short for it.
        Flickable {
            id: resultsArea
            anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: bottom.top; bottomMargin: 8 }
            visible: root.over
            contentHeight: resultsPanel.height
            interactive: contentHeight > height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ElementItem {
                id: resultsPanel
                element: root.results.element
                followMoves: true
                x: 16
                width: resultsArea.width - 32
                height: resultsColumn.implicitHeight
                Column {
                    id: resultsColumn
                    width: parent.width
                    spacing: root.compact ? 8 : 12
                    // The artwork takes what the rest leaves, between 96 and 220 pixels.
                    readonly property real rest: headline.height + songTitle.height + artist.height + pips.height
                                                 + feedback.height + actions.height + notices.height + playAgain.height
                                                 + 8 * spacing
                    Text {
                        id: headline
                        width: parent.width
                        text: root.results.resultsText.text
                        color: root.results.resultsText.color
                        font.family: Theme.fontFamily
                        font.pixelSize: root.compact ? 26 : 30
                        font.bold: true
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Artwork {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.max(96, Math.min(parent.width * 0.6, 220, resultsArea.height - resultsColumn.rest))
                        height: width
                        radius: 12
                        color: Theme.surface
                        source: root.results.image.source
                        Accessible.role: Accessible.Graphic
                        Accessible.name: qsTr("Artwork of %1").arg(root.results.songText.text)
                    }
                    Text {
                        id: songTitle
                        width: parent.width
                        text: root.results.songText.text
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: root.compact ? 18 : 20
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Accessible.name: qsTr("Track: %1").arg(text)
                    }
                    Text {
                        id: artist
                        width: parent.width
                        text: root.results.artistText.text
                        color: Theme.textDim
                        font.family: Theme.fontFamily
                        font.pixelSize: root.compact ? 15 : 16
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Accessible.name: qsTr("By %1").arg(text)
                    }
                    Row {
                        id: pips
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 8
                        Accessible.role: Accessible.StaticText
                        Accessible.name: root.results.pipsText
                        Repeater {
                            model: root.results.pips
                            delegate: Rectangle {
                                id: pip
                                required property UiImage object
                                required property int index
                                readonly property int status: root.results.pipStatuses[index] ?? -1
                                width: 28; height: 28; radius: 6
                                color: object.color
                                Accessible.ignored: true
                                Text {
                                    anchors.centerIn: parent
                                    visible: pip.status >= 0
                                    text: ["\u21B7", "\u2715", "\u25D0", "\u2713"][Math.max(0, pip.status)]
                                    color: pip.status === 2 ? Theme.background : Theme.text
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 15
                                    font.bold: true
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                    Text {
                        id: feedback
                        width: parent.width
                        text: root.results.feedbackText.text
                        color: Theme.textDim
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.italic: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        Accessible.name: text
                    }
                    Row {
                        id: actions
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 12
                        readonly property real buttonWidth: Math.min(130, (resultsColumn.width - 44 - 2 * spacing) / 2)
                        PillButton {
                            width: actions.buttonWidth
                            secondary: true
                            text: qsTr("Open track")
                            focusPolicy: Qt.TabFocus
                            Accessible.name: qsTr("Open the track")
                            onClicked: root.results.openButton.click()
                        }
                        FavouriteHeart {
                            width: 44; height: 44
                            favourite: root.results.favouriteButton
                            toggle: root.results.favouriteToggle
                            focusPolicy: Qt.TabFocus
                            Accessible.name: qsTr("Favourite playlist")
                        }
                        PillButton {
                            width: actions.buttonWidth
                            text: qsTr("Share")
                            focusPolicy: Qt.TabFocus
                            Accessible.name: qsTr("Share the result")
                            onClicked: root.results.shareButton.click()
                        }
                    }
                    // What Share or Open track did, for a moment, in the countdown's place.
                    Item {
                        id: notices
                        width: parent.width
                        height: 20
                        Text {
                            id: noticeLine
                            anchors.fill: parent
                            visible: opacity > 0
                            opacity: 0
                            text: root.results.noticeText.text
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                            Connections {
                                target: root.results
                                function onNoticeShown() {
                                    noticeLine.opacity = 1
                                    noticeFade.restart()
                                }
                            }
                            SequentialAnimation {
                                id: noticeFade
                                PauseAnimation { duration: 2200 }
                                NumberAnimation { target: noticeLine; property: "opacity"; to: 0; duration: 400 }
                            }
                        }
                        Text {
                            anchors.fill: parent
                            visible: !noticeLine.visible
                            text: root.results.nextTrackText.text
                            color: Theme.textDim
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    PillButton {
                        id: playAgain
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: root.controller.playAgainButton.visible
                        secondary: true
                        text: qsTr("Play again")
                        focusPolicy: Qt.TabFocus
                        Accessible.name: qsTr("Play again with another track")
                        onClicked: root.controller.playAgainButton.click()
                    }
                    // The playlist's own results, this game in them: below the rest, where a short window scrolls,
                    // unless the window has room for them beside the page.
                    Item {
                        width: parent.width
                        height: root.statsBeside ? 0 : belowStats.height
                        visible: !root.statsBeside
                        StatsCard {
                            id: belowStats
                            width: parent.width
                            activeFocusOnTab: true
                            onActiveFocusChanged: {
                                if (!activeFocus) return
                                const top = mapToItem(resultsArea.contentItem, 0, 0).y
                                resultsArea.contentY = Math.max(0, Math.min(top - 8, resultsArea.contentHeight - resultsArea.height))
                            }
                        }
                    }
                }
            }
        }

        // The play bar, the play button beside the answer box, skip and submit, at the bottom.
        Column {
            id: bottom
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
            spacing: 10

            // Told once a game, for a while, when the snippet plays without sound.
            ElementItem {
                element: root.playArea.silentNotice.element
                width: parent.width
                height: silentText.implicitHeight + 12
                Rectangle { anchors.fill: parent; radius: 8; color: Theme.surface }
                Text {
                    id: silentText
                    anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                    text: root.playArea.silentNotice.text
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }

            ElementItem {
                id: bar
                element: root.playArea.element
                width: parent.width
                height: 36
                Item {
                    id: track
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    height: 12
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: qsTr("Snippet played: %1 of %2").arg(root.playArea.currentTimeText.text)
                                                                      .arg(root.playArea.endTimeText.text)
                    Rectangle { anchors.fill: parent; radius: 6; color: Theme.surface }
                    // How long the snippet may play.
                    ElementItem {
                        element: root.playArea.skipBar.element
                        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                        width: parent.width * (root.playArea.skipBar.value / Math.max(0.001, root.playArea.skipBar.maxValue))
                        Rectangle { anchors.fill: parent; radius: 6; color: Qt.rgba(1, 1, 1, 0.18) }
                        Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
                    }
                    Rectangle {
                        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                        width: parent.width * (root.playArea.playBar.value / Math.max(0.001, root.playArea.playBar.maxValue))
                        radius: 6
                        color: Theme.accent
                    }
                    ElementItem {
                        element: root.playArea.dividers
                        anchors.fill: parent
                        Repeater {
                            model: root.playArea.dividerTimes
                            Rectangle {
                                required property real modelData
                                x: track.width * modelData / Math.max(0.001, root.playArea.playBar.maxValue) - 1
                                width: 2; height: track.height
                                color: Theme.background
                            }
                        }
                    }
                }
                Text {
                    anchors { left: parent.left; bottom: parent.bottom }
                    text: root.playArea.currentTimeText.text
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    Accessible.name: qsTr("Played %1").arg(text)
                }
                Text {
                    anchors { right: parent.right; bottom: parent.bottom }
                    text: root.playArea.endTimeText.text
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    Accessible.name: qsTr("Snippet ends at %1").arg(text)
                }
            }

            Item {
                id: controls
                width: parent.width
                height: root.over ? play.height : play.height + 10 + skipSubmit.height

                RoundButton {
                    id: play
                    // Beside the answer box while there is one, in the middle once the game is over.
                    x: root.over ? (controls.width - width) / 2 : 0
                    width: 52; height: 52
                    focusPolicy: Qt.TabFocus
                    Accessible.name: root.playing ? qsTr("Stop") : qsTr("Play")
                    Accessible.description: qsTr("%1 plays or stops from anywhere").arg(root.playKeys)
                    Keys.onReturnPressed: play.clicked()
                    Keys.onEnterPressed: play.clicked()
                    background: Rectangle {
                        radius: width / 2
                        color: play.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent
                        FocusRing { shown: play.visualFocus; radius: height / 2 }
                    }
                    contentItem: Item {
                        // A triangle while stopped, a square while playing.
                        Text {
                            anchors.centerIn: parent
                            anchors.horizontalCenterOffset: 2
                            visible: !root.playing
                            text: "\u25B6"
                            color: Theme.onAccent
                            font.pixelSize: 22
                        }
                        Rectangle {
                            anchors.centerIn: parent
                            visible: root.playing
                            width: 18; height: 18; radius: 3
                            color: Theme.onAccent
                        }
                    }
                    onClicked: root.play()
                }

                ElementItem {
                    id: input
                    element: root.controller.inputHolder
                    anchors.fill: parent

                    TextField {
                        id: answerBox
                        anchors { left: parent.left; leftMargin: play.width + 10; right: parent.right; top: parent.top }
                        height: play.height
                        focus: true
                        text: root.search.inputField.text
                        placeholderText: qsTr("Type to find the track")
                        placeholderTextColor: Theme.textDim
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        leftPadding: 16
                        rightPadding: keysHint.visible ? keysHint.width + 24 : 16
                        Accessible.name: qsTr("Answer")
                        Accessible.description: qsTr("Type, then Down and Enter pick a suggestion. %1 plays or stops.")
                                                    .arg(root.playKeys)
                        background: Rectangle {
                            radius: 12
                            color: Theme.surface
                            border.width: answerBox.activeFocus ? 2 : 1
                            border.color: answerBox.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.15)
                        }
                        // The snippet's key from inside the box, where Space types a blank.
                        Text {
                            id: keysHint
                            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                            visible: root.desktop
                            text: qsTr("%1 plays").arg(root.playKeys)
                            color: Theme.textDim
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            Accessible.name: text
                        }
                        onTextEdited: root.search.inputField.text = text
                        Keys.onPressed: (event) => {
                            if (root.isPlayKey(event)) {
                                root.play()
                                event.accepted = true
                            }
                        }
                        Keys.onUpPressed: root.search.moveHighlight(-1)
                        Keys.onDownPressed: root.search.moveHighlight(1)
                        Keys.onEscapePressed: {
                            if (!root.search.closeSuggestions()) root.controller.backButton.click()
                        }
                        // Enter picks the highlighted suggestion (or the only one) and submits it.
                        onAccepted: root.search.accept()
                    }
                    Row {
                        id: skipSubmit
                        anchors { top: answerBox.bottom; topMargin: 10; horizontalCenter: parent.horizontalCenter }
                        spacing: 12
                        PillButton {
                            width: (input.width - 12) / 2
                            secondary: true
                            text: qsTr("Skip")
                            focusPolicy: Qt.TabFocus
                            Accessible.name: qsTr("Skip this guess")
                            onClicked: root.controller.skipButton.click()
                        }
                        PillButton {
                            width: (input.width - 12) / 2
                            text: qsTr("Submit")
                            focusPolicy: Qt.TabFocus
                            enabled: root.search.submitButton.interactable
                            opacity: enabled ? 1 : 0.45
                            onClicked: root.search.submitButton.click()
                        }
                    }
                }
            }
        }
    }
}

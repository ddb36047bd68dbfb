pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tunefox.App
import Tunefox.Engine
import Tunefox.Game

// The game screen: the playlist's title, six guess rows, the play bar, the answer box with its suggestions,
// and at the end the results panel. Keyboard: typing goes to the answer box, Up/Down move through the
// suggestions, Enter picks and submits, Space (outside the box) plays, Escape goes back.
FocusScope {
    id: root
    required property GameScreen screen
    readonly property GameController controller: screen.controller
    readonly property SongSearch search: screen.songSearch
    readonly property PlayArea playArea: screen.playArea
    readonly property Results results: screen.results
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
    // The scope would hand its focus on to the hidden box: the box lets go first.
    function takeKeys() {
        answerBox.focus = false
        root.forceActiveFocus()
    }
    Keys.onEscapePressed: controller.backButton.click()
    Keys.onSpacePressed: playArea.playButton.click()

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.backgroundLight }
            GradientStop { position: 1.0; color: Theme.background }
        }
    }

    Item {
        id: page
        width: Math.min(parent.width, 560)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter

        // Title bar.
        Item {
            id: titleBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 64
            RoundButton {
                id: back
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                width: 44; height: 44
                flat: true
                focusPolicy: Qt.NoFocus
                Accessible.name: qsTr("Back to the playlists")
                contentItem: Text {
                    text: "\u2190"
                    color: Theme.text
                    font.pixelSize: 24
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: root.controller.backButton.click()
            }
            Text {
                anchors { left: back.right; right: parent.right; rightMargin: 68; verticalCenter: parent.verticalCenter }
                text: root.controller.titleText.text
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        // The six guesses.
        ElementItem {
            id: guesses
            element: root.controller.guessHolder
            anchors { left: parent.left; right: parent.right; top: titleBar.bottom; margins: 16 }
            height: column.implicitHeight
            Column {
                id: column
                width: parent.width
                spacing: 8
                Repeater {
                    model: root.controller.guesses
                    delegate: Rectangle {
                        id: row
                        required property Guess object
                        required property int index
                        width: column.width
                        height: 44
                        radius: 10
                        color: Theme.surface
                        border.width: root.controller.currentGuess === index ? 2 : 0
                        border.color: Qt.rgba(1, 1, 1, 0.25)
                        Accessible.name: object.text.visible ? qsTr("Guess %1: %2").arg(index + 1).arg(object.text.text)
                                                             : qsTr("Guess %1: not made yet").arg(index + 1)
                        Rectangle {
                            visible: row.object.image.visible
                            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                            width: 10
                            radius: 10
                            color: row.object.image.color
                            Rectangle { anchors.right: parent.right; width: 5; height: parent.height; color: parent.color }
                        }
                        Text {
                            visible: row.object.text.visible
                            anchors { fill: parent; leftMargin: 22; rightMargin: 12 }
                            text: row.object.text.text
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }

        // The results panel, in the guesses' place.
        ElementItem {
            id: resultsPanel
            element: root.results.element
            anchors { left: parent.left; right: parent.right; top: titleBar.bottom; margins: 16 }
            height: resultsColumn.implicitHeight
            Column {
                id: resultsColumn
                width: parent.width
                spacing: 12
                Text {
                    width: parent.width
                    text: root.results.resultsText.text
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: 30
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Artwork {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width * 0.6, 220); height: width
                    radius: 12
                    color: Theme.surface
                    source: root.results.image.source
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("Artwork")
                }
                Text {
                    width: parent.width
                    text: root.results.songText.text
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    text: root.results.artistText.text
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    Accessible.name: qsTr("Guesses")
                    Repeater {
                        model: root.results.pips
                        delegate: Rectangle {
                            required property UiImage object
                            width: 28; height: 28; radius: 6
                            color: object.color
                        }
                    }
                }
                Text {
                    width: parent.width
                    text: root.results.feedbackText.text
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.italic: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    PillButton {
                        secondary: true
                        text: qsTr("Open track")
                        focusPolicy: Qt.NoFocus
                        onClicked: root.results.openButton.click()
                    }
                    FavouriteHeart {
                        width: 44; height: 44
                        favourite: root.results.favouriteButton
                        toggle: root.results.favouriteToggle
                        Accessible.name: qsTr("Favourite playlist")
                    }
                    PillButton {
                        text: qsTr("Share")
                        focusPolicy: Qt.NoFocus
                        onClicked: {
                            root.results.shareButton.click()
                            shared.opacity = 1
                            sharedFade.restart()
                        }
                    }
                }
                // Sharing hands the text over and tells nothing back: say that it went.
                Text {
                    id: shared
                    width: parent.width
                    opacity: 0
                    text: qsTr("Your result is ready to paste")
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    SequentialAnimation {
                        id: sharedFade
                        PauseAnimation { duration: 1600 }
                        NumberAnimation { target: shared; property: "opacity"; to: 0; duration: 400 }
                    }
                }
                PillButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: root.controller.playAgainButton.visible
                    secondary: true
                    text: qsTr("Play again")
                    focusPolicy: Qt.NoFocus
                    onClicked: root.controller.playAgainButton.click()
                }
            }
        }

        // Which guess, and how much of the track it may hear.
        Text {
            anchors { left: parent.left; right: parent.right; bottom: bottom.top; bottomMargin: 18 }
            visible: root.controller.guessHolder.activeInHierarchy
            readonly property real seconds: root.playArea.skipBar.value
            text: qsTr("Guess %1 of 6 \u00B7 %2").arg(Math.min(6, root.controller.currentGuess + 1))
                      .arg(seconds === 1 ? qsTr("1 second") : qsTr("%1 seconds").arg(seconds))
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
        }

        // The answer box, skip and submit, at the bottom; the play bar above it.
        Column {
            id: bottom
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
            spacing: 14

            ElementItem {
                id: bar
                element: root.playArea.element
                width: parent.width
                height: 110
                Item {
                    id: track
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    height: 14
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: qsTr("Snippet played")
                    Rectangle { anchors.fill: parent; radius: 7; color: Theme.surface }
                    // How long the snippet may play.
                    ElementItem {
                        element: root.playArea.skipBar.element
                        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                        width: parent.width * (root.playArea.skipBar.value / Math.max(0.001, root.playArea.skipBar.maxValue))
                        Rectangle { anchors.fill: parent; radius: 7; color: Qt.rgba(1, 1, 1, 0.18) }
                        Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
                    }
                    Rectangle {
                        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                        width: parent.width * (root.playArea.playBar.value / Math.max(0.001, root.playArea.playBar.maxValue))
                        radius: 7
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
                    anchors { left: parent.left; top: track.bottom; topMargin: 6 }
                    text: root.playArea.currentTimeText.text
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                Text {
                    anchors { right: parent.right; top: track.bottom; topMargin: 6 }
                    text: root.playArea.endTimeText.text
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                RoundButton {
                    id: play
                    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
                    width: 64; height: 64
                    focusPolicy: Qt.NoFocus
                    readonly property bool playing: root.playArea.playingIcon.activeInHierarchy
                    Accessible.name: playing ? qsTr("Stop") : qsTr("Play")
                    background: Rectangle {
                        radius: 32
                        color: play.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent
                    }
                    contentItem: Item {
                        // A triangle while stopped, a square while playing.
                        Text {
                            anchors.centerIn: parent
                            anchors.horizontalCenterOffset: 2
                            visible: !play.playing
                            text: "\u25B6"
                            color: Theme.background
                            font.pixelSize: 26
                        }
                        Rectangle {
                            anchors.centerIn: parent
                            visible: play.playing
                            width: 20; height: 20; radius: 3
                            color: Theme.background
                        }
                    }
                    onClicked: root.playArea.playButton.click()
                }
            }

            ElementItem {
                id: input
                element: root.controller.inputHolder
                width: parent.width
                height: answerBox.height + 14 + buttons.height

                // The suggestions open upwards from the answer box, over the guesses.
                ElementItem {
                    element: root.search.suggestions
                    anchors { left: parent.left; right: parent.right; bottom: answerBox.top; bottomMargin: 6 }
                    height: Math.min(list.contentHeight, 5 * 46) + (notice.visible ? notice.height : 0)
                    z: 2
                    Rectangle { anchors.fill: parent; radius: 10; color: Theme.surface; border.color: Qt.rgba(1, 1, 1, 0.12) }
                    ListView {
                        id: list
                        anchors.fill: parent
                        clip: true
                        model: root.search.rows
                        currentIndex: -1
                        boundsBehavior: Flickable.StopAtBounds
                        Accessible.role: Accessible.List
                        Accessible.name: qsTr("Suggestions")
                        Connections {
                            target: root.search.scrollRect
                            function onPositionChanged() {
                                if (root.search.scrollRect.position === 0) list.positionViewAtBeginning()
                            }
                        }
                        onCountChanged: { currentIndex = -1; positionViewAtBeginning() }
                        delegate: ItemDelegate {
                            id: suggestion
                            required property Suggestion object
                            required property int index
                            width: ListView.view.width
                            height: 46
                            highlighted: ListView.isCurrentItem
                            focusPolicy: Qt.NoFocus
                            Accessible.name: object.text.text
                            contentItem: Text {
                                text: suggestion.object.text.text
                                color: Theme.text
                                font.family: Theme.fontFamily
                                font.pixelSize: 15
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                color: suggestion.highlighted || suggestion.down ? Qt.rgba(1, 1, 1, 0.10) : "transparent"
                                radius: 10
                            }
                            onClicked: object.button.click()
                        }
                    }
                    ElementItem {
                        id: notice
                        element: root.search.noSuggestions
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        height: 46
                        Text {
                            anchors.centerIn: parent
                            text: qsTr("No tracks of this playlist match")
                            color: Theme.textDim
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                        }
                    }
                }

                TextField {
                    id: answerBox
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    height: 48
                    focus: true
                    text: root.search.inputField.text
                    placeholderText: qsTr("Type to find the track")
                    placeholderTextColor: Theme.textDim
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    leftPadding: 16
                    Accessible.name: qsTr("Answer")
                    background: Rectangle {
                        radius: 12
                        color: Theme.surface
                        border.width: answerBox.activeFocus ? 2 : 1
                        border.color: answerBox.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.15)
                    }
                    onTextEdited: root.search.inputField.text = text
                    Keys.onUpPressed: list.currentIndex = Math.max(list.count > 0 ? 0 : -1, list.currentIndex - 1)
                    Keys.onDownPressed: list.currentIndex = Math.min(list.count - 1, list.currentIndex + 1)
                    Keys.onEscapePressed: root.controller.backButton.click()
                    // Enter picks the highlighted suggestion (or the only one) and submits it.
                    onAccepted: {
                        if (root.search.suggestions.activeInHierarchy && list.count > 0) {
                            const row = list.itemAtIndex(Math.max(0, list.currentIndex))
                            if (row) row.object.button.click()
                        }
                        if (root.search.submitButton.interactable) root.search.submitButton.click()
                    }
                }
                Row {
                    id: buttons
                    anchors { top: answerBox.bottom; topMargin: 14; horizontalCenter: parent.horizontalCenter }
                    spacing: 12
                    PillButton {
                        width: (input.width - 12) / 2
                        secondary: true
                        text: qsTr("Skip")
                        focusPolicy: Qt.NoFocus
                        Accessible.name: qsTr("Skip this guess")
                        onClicked: root.controller.skipButton.click()
                    }
                    PillButton {
                        width: (input.width - 12) / 2
                        text: qsTr("Submit")
                        focusPolicy: Qt.NoFocus
                        enabled: root.search.submitButton.interactable
                        opacity: enabled ? 1 : 0.45
                        onClicked: root.search.submitButton.click()
                    }
                }
            }
        }
    }
}

import QtQuick 2.12
import "Player"

// The video card over the board: the card's clips played one after the
// other as one video with one time line, in a window the teacher moves,
// resizes, maximises and closes. The time line is videoCardPlayerLayout's:
// this view plays what it asks for, reports what the player does and
// forwards the teacher's clicks; it reports its place on the board.
Item {
    id: card

    readonly property var layout: typeof videoCardPlayerLayout !== "undefined" ? videoCardPlayerLayout : null
    // The item the card moves to once shown (none: it stays where the page
    // put it); its size bounds the card.
    property Item boardLayer: null
    readonly property alias player: mediaPlayer
    readonly property real unit: typeof normalTextHeight !== "undefined" && normalTextHeight > 0 ? normalTextHeight : 12

    property bool dragEnabled: true
    property bool isMax: false
    property real widthPercent: 0.5
    property real heightPercent: 0.5
    property var lastPositionParam: [0, 0, 820, 520]
    property bool placed: false

    readonly property int realDuration: layout ? layout.realDuration : 0
    // Milliseconds on the card's time line.
    readonly property int cardPosition: layout ? layout.cardPosition : 0
    readonly property real boardWidth: parent ? parent.width : 0
    readonly property real boardHeight: parent ? parent.height : 0

    function timeText(ms) {
        var seconds = Math.max(0, Math.floor(ms / 1000))
        var minutes = Math.floor(seconds / 60)
        seconds = seconds % 60
        return (minutes < 10 ? "0" : "") + minutes + ":" + (seconds < 10 ? "0" : "") + seconds
    }

    function normalStop() {
        if (layout)
            layout.stopPlayerQuietly()
    }

    // The page's size settled.
    function handleParentSizeChanged() {
        if (!visible || boardWidth <= 0 || boardHeight <= 0)
            return
        if (isMax) {
            x = 0
            y = 0
            width = boardWidth
            height = boardHeight
            return
        }
        if (widthPercent > 0 && widthPercent < 1) {
            width = boardWidth * widthPercent
            if (x + width > boardWidth)
                x = Math.max(0, boardWidth - width)
        }
        if (heightPercent > 0 && heightPercent < 1) {
            height = boardHeight * heightPercent
            if (y + height > boardHeight)
                y = Math.max(0, boardHeight - height)
        }
    }

    function toggleMaximise() {
        if (!isMax) {
            lastPositionParam = [x, y, width, height]
            isMax = true
            x = 0
            y = 0
            width = boardWidth
            height = boardHeight
        } else {
            isMax = false
            x = lastPositionParam[0]
            y = lastPositionParam[1]
            width = lastPositionParam[2]
            height = lastPositionParam[3]
            handleParentSizeChanged()
        }
    }

    function close() {
        visible = false
        if (layout)
            layout.closeCard()
    }

    function reportGeometry() {
        if (layout && visible)
            layout.positionOrSizeChanged(Math.round(x), Math.round(y), Math.round(width), Math.round(height))
    }

    onXChanged: reportGeometry()
    onYChanged: reportGeometry()
    onWidthChanged: {
        if (!isMax && boardWidth > 0)
            widthPercent = width / boardWidth
        reportGeometry()
    }
    onHeightChanged: {
        if (!isMax && boardHeight > 0)
            heightPercent = height / boardHeight
        reportGeometry()
    }

    Connections {
        target: card.layout
        function onShowVideoPlayer_signal(videoCardItem, layerIndex) {
            if (card.boardLayer && card.parent !== card.boardLayer)
                card.parent = card.boardLayer
            card.dragEnabled = true
            card.visible = true
            if (!card.placed) {
                // First shown in the middle of the board.
                card.placed = true
                card.width = card.boardWidth * card.widthPercent
                card.height = card.boardHeight * card.heightPercent
                card.x = (card.boardWidth - card.width) / 2
                card.y = (card.boardHeight - card.height) / 2
            }
            card.handleParentSizeChanged()
            mediaPlayer.keepLastFrame(true)
            card.reportGeometry()
        }
        function onPlayRequested() { mediaPlayer.play() }
        function onPauseRequested() { mediaPlayer.pause() }
        function onStopRequested() { mediaPlayer.stop() }
        function onSeekRequested(position) { mediaPlayer.seek(position) }
        function onSourceRequested(source) { mediaPlayer.setSource(source) }
        function onKnobRequested(position) {
            if (!progress.dragging)
                progress.knobAt(position)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        border.color: "#ff6321"
        border.width: 1
    }

    // A drag anywhere on the card moves it within the board.
    MouseArea {
        objectName: "videoCardDragArea"
        anchors.fill: parent
        enabled: card.dragEnabled && !card.isMax
        drag.target: card
        drag.minimumX: 0
        drag.minimumY: 0
        drag.maximumX: Math.max(0, card.boardWidth - card.width)
        drag.maximumY: Math.max(0, card.boardHeight - card.height)
    }

    // The title bar: maximise and close.
    Rectangle {
        id: titleBar
        width: parent.width
        height: card.unit * 2
        color: "#E6333333"

        Text {
            x: card.unit / 2
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            font.pixelSize: card.unit
            text: "视频"
        }

        Rectangle {
            objectName: "videoCardMaxButton"
            width: card.unit * 3
            height: card.unit * 1.6
            anchors.verticalCenter: parent.verticalCenter
            x: parent.width - 2 * width - card.unit
            radius: height / 4
            color: "#555555"
            Text {
                anchors.centerIn: parent
                color: "white"
                font.pixelSize: card.unit * 0.9
                text: card.isMax ? "还原" : "最大化"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: card.toggleMaximise()
            }
        }

        Rectangle {
            objectName: "videoCardCloseButton"
            width: card.unit * 3
            height: card.unit * 1.6
            anchors.verticalCenter: parent.verticalCenter
            x: parent.width - width - card.unit / 2
            radius: height / 4
            color: "#ff6321"
            Text {
                anchors.centerIn: parent
                color: "white"
                font.pixelSize: card.unit * 0.9
                text: "关闭"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: card.close()
            }
        }
    }

    MediaPlayerView {
        id: mediaPlayer
        objectName: "videoCardMediaPlayer"
        y: titleBar.height
        width: parent.width
        height: parent.height - titleBar.height - controlBar.height

        onPositionChanged: if (card.layout) card.layout.playerPositionChanged(position, duration)
        onPlaybackStateChanged: if (card.layout) card.layout.playerStateChanged(playbackState, position, duration)
        onSeekFinished: if (card.layout) card.layout.playerSeekFinished(position, duration)
        onPlayerError: console.log("get error", text)
    }

    // The control bar: play or pause, the times and the card's time line.
    Rectangle {
        id: controlBar
        y: parent.height - height
        width: parent.width
        height: card.unit * 2.4
        color: "#E6333333"

        Rectangle {
            id: playButton
            objectName: "videoCardPlayButton"
            x: card.unit / 2
            width: card.unit * 3
            height: card.unit * 1.8
            anchors.verticalCenter: parent.verticalCenter
            radius: height / 4
            color: "#ff6321"
            Text {
                anchors.centerIn: parent
                color: "white"
                font.pixelSize: card.unit * 0.9
                text: mediaPlayer.playbackState === 1 ? "暂停" : "播放"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: if (card.layout) card.layout.togglePlay()
            }
        }

        Text {
            id: elapsedText
            objectName: "videoCardElapsed"
            x: playButton.x + playButton.width + card.unit / 2
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            font.pixelSize: card.unit
            text: card.timeText(progress.dragging ? progress.knobTime() : card.cardPosition)
        }

        Item {
            id: progress
            objectName: "videoCardProgress"
            property bool dragging: knobArea.drag.active
            x: elapsedText.x + elapsedText.width + card.unit / 2
            width: Math.max(0, remainingText.x - card.unit / 2 - x)
            height: parent.height
            readonly property real barWidth: width

            function knobAt(ms) {
                knob.x = card.realDuration > 0 ? ms * barWidth / card.realDuration - knob.width / 2 : -knob.width / 2
            }
            function knobTime() {
                return barWidth > 0 ? (knob.x + knob.width / 2) * card.realDuration / barWidth : 0
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: card.unit / 3
                color: "#888888"
                Rectangle {
                    width: knob.x + knob.width / 2
                    height: parent.height
                    color: "#ff6321"
                }
            }
            MouseArea {
                objectName: "videoCardProgressArea"
                anchors.fill: parent
                onClicked: {
                    knob.x = mouse.x - knob.width / 2
                    if (card.layout)
                        card.layout.seekCard(progress.knobTime())
                }
            }
            Rectangle {
                id: knob
                objectName: "videoCardKnob"
                width: card.unit
                height: width
                radius: width / 2
                anchors.verticalCenter: parent.verticalCenter
                color: "white"
                MouseArea {
                    id: knobArea
                    anchors.fill: parent
                    drag.target: knob
                    drag.axis: Drag.XAxis
                    drag.minimumX: -knob.width / 2
                    drag.maximumX: progress.barWidth - knob.width / 2
                    onPressed: if (card.layout) card.layout.knobPressed()
                    onReleased: if (card.layout) card.layout.knobReleased(progress.knobTime())
                }
            }
        }

        Text {
            id: remainingText
            objectName: "videoCardRemaining"
            x: parent.width - width - card.unit * 2
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            font.pixelSize: card.unit
            text: card.timeText(card.realDuration - card.cardPosition)
        }
    }

    // Resizes the card within the board.
    Rectangle {
        objectName: "videoCardResizeHandle"
        width: card.unit * 1.5
        height: width
        x: parent.width - width
        y: parent.height - height
        color: "#ff6321"
        visible: !card.isMax
        MouseArea {
            anchors.fill: parent
            property point pressAt
            onPressed: pressAt = Qt.point(mouse.x, mouse.y)
            onPositionChanged: {
                var w = card.width + mouse.x - pressAt.x
                var h = card.height + mouse.y - pressAt.y
                card.width = Math.max(card.unit * 12, Math.min(w, card.boardWidth - card.x))
                card.height = Math.max(card.unit * 8, Math.min(h, card.boardHeight - card.y))
            }
        }
    }
}

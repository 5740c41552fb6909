import QtQuick 2.12

// The player of an audio material mixed into the teacher's sound: the title,
// play/pause, a seek bar with the elapsed and remaining time, "最小化" and
// "关闭". A view of "liveAudioPlayerLayout", which drives the engine and says
// when a file starts (showAudioPlayerLayout_signal). Its one-second counter
// runs on its own and stops at the file's length.
PopupPanelBase {
    id: panel

    readonly property var layout: typeof liveAudioPlayerLayout !== "undefined" ? liveAudioPlayerLayout : null
    readonly property real unit: typeof normalTextHeight !== "undefined" && normalTextHeight > 0
                                 ? normalTextHeight : 12
    // Where the panel may be dragged: right of the student list, below the
    // top menu, left of the teaching assistant. The container sets them.
    property real leftBound: 0
    property real topBound: 0
    property real rightBound: parent ? parent.width : 0

    property bool isMin: false
    // 0 not started, 1 playing, 2 paused, 3 finished.
    property int audioState: 0
    // The minimised icon's place: beside the student list, below the menu
    // (where the panel layer keeps its panels clear of them).
    property real minX: leftBound + 6 * unit
    property real minY: topBound + 2 * unit
    property int timeSecLength: 0
    property int timeSecIndex: 0
    property string title: ""
    // The full panel's place while minimised.
    property point fullPlace: Qt.point(0, 0)

    readonly property var stateTexts: ["准备播放", "播放中", "暂停播放", "播放完成"]
    readonly property string stateText: stateTexts[audioState] || ""
    readonly property real fullWidth: unit * 26
    readonly property real fullHeight: unit * 9

    width: isMin ? minIcon.width : fullWidth
    height: isMin ? minIcon.height : fullHeight

    function twoDigits(n) {
        return (n < 10 ? "0" : "") + n
    }
    function timeText(seconds) {
        seconds = Math.max(0, seconds)
        return twoDigits(Math.floor(seconds / 60)) + ":" + twoDigits(seconds % 60)
    }
    // The bar's knob at timeSecIndex.
    function placeBar() {
        knob.x = timeSecLength > 0 ? track.width * Math.min(1, timeSecIndex / timeSecLength) - knob.width / 2
                                   : -knob.width / 2
    }
    function centre() {
        if (!parent)
            return
        x = Math.max(leftBound, (parent.width - fullWidth) / 2)
        y = Math.max(topBound, (parent.height - fullHeight) / 2)
    }

    function togglePlay() {
        if (audioState === 1) {
            audioState = 2
            if (layout)
                layout.pausePlayAudio()
            counter.stop()
            return
        }
        if (audioState === 3) {
            timeSecIndex = 0
            placeBar()
        }
        if (layout)
            layout.resumePlayAudio()
        audioState = 1
        counter.start()
    }
    function minimise() {
        fullPlace = Qt.point(x, y)
        isMin = true
        x = minX
        y = minY
    }
    function restore() {
        isMin = false
        x = fullPlace.x
        y = fullPlace.y
    }
    function close() {
        if (layout)
            layout.stopPlayAudio()
        counter.stop()
        visible = false
    }

    Connections {
        target: panel.layout
        ignoreUnknownSignals: true
        function onShowAudioPlayerLayout_signal(title, duration) {
            panel.title = title
            panel.visible = true
            panel.isMin = false
            panel.centre()
            panel.timeSecLength = Math.floor(duration / 1000)
            panel.timeSecIndex = 0
            panel.audioState = 1
            panel.placeBar()
            counter.restart()
        }
    }

    Timer {
        id: counter
        objectName: "audioCounter"
        interval: 1000
        repeat: true
        onTriggered: {
            panel.timeSecIndex += 1
            if (panel.timeSecIndex > panel.timeSecLength) {
                panel.audioState = 3
                panel.timeSecIndex = panel.timeSecLength
                stop()
            }
            panel.placeBar()
        }
    }

    // The full panel.
    Rectangle {
        id: full
        objectName: "audioPanelFull"
        anchors.fill: parent
        visible: !panel.isMin
        radius: panel.unit / 2
        color: "white"
        border.color: "#D9D9D9"

        // Dragging the panel by its body, within the page's free area.
        MouseArea {
            objectName: "audioPanelDrag"
            anchors.fill: parent
            drag.target: panel
            drag.minimumX: panel.leftBound
            drag.minimumY: panel.topBound
            drag.maximumX: Math.max(panel.leftBound, panel.rightBound - panel.width)
            drag.maximumY: Math.max(panel.topBound, (panel.parent ? panel.parent.height : 0) - panel.height)
        }

        Text {
            objectName: "audioTitle"
            x: panel.unit
            y: panel.unit * 0.8
            width: parent.width - 2 * panel.unit - closeButton.width - minButton.width
            elide: Text.ElideRight
            font.pixelSize: panel.unit * 1.1
            font.bold: true
            color: "#333333"
            text: panel.title
        }

        Text {
            id: minButton
            objectName: "audioMinimise"
            anchors.right: closeButton.left
            anchors.rightMargin: panel.unit
            y: panel.unit * 0.8
            font.pixelSize: panel.unit
            color: "#3A78E6"
            text: "最小化"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -panel.unit / 3
                onClicked: panel.minimise()
            }
        }

        Text {
            id: closeButton
            objectName: "audioClose"
            anchors.right: parent.right
            anchors.rightMargin: panel.unit
            y: panel.unit * 0.8
            font.pixelSize: panel.unit
            color: "#3A78E6"
            text: "关闭"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -panel.unit / 3
                onClicked: panel.close()
            }
        }

        // Play/pause: a triangle to play, two bars to pause.
        Rectangle {
            id: playButton
            objectName: "audioPlayPause"
            x: panel.unit
            y: panel.unit * 3.5
            width: panel.unit * 3
            height: width
            radius: width / 2
            color: "#3A78E6"

            Row {
                anchors.centerIn: parent
                spacing: playButton.width / 8
                visible: panel.audioState === 1
                Rectangle { width: playButton.width / 8; height: playButton.height / 2.4; color: "white" }
                Rectangle { width: playButton.width / 8; height: playButton.height / 2.4; color: "white" }
            }
            Canvas {
                id: triangle
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: playButton.width / 20
                width: playButton.width / 2.4
                height: width
                visible: panel.audioState !== 1
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    ctx.fillStyle = "white"
                    ctx.beginPath()
                    ctx.moveTo(0, 0)
                    ctx.lineTo(width, height / 2)
                    ctx.lineTo(0, height)
                    ctx.closePath()
                    ctx.fill()
                }
                onWidthChanged: requestPaint()
            }
            MouseArea {
                anchors.fill: parent
                onClicked: panel.togglePlay()
            }
        }

        Text {
            objectName: "audioStateText"
            anchors.left: playButton.right
            anchors.leftMargin: panel.unit
            y: panel.unit * 3.2
            font.pixelSize: panel.unit * 0.9
            color: "#666666"
            text: panel.stateText
        }

        // The seek bar: dragging the knob moves the time; letting go seeks.
        Item {
            id: track
            objectName: "audioSeekBar"
            anchors.left: playButton.right
            anchors.leftMargin: panel.unit * 1.5
            anchors.right: parent.right
            anchors.rightMargin: panel.unit * 1.5
            y: playButton.y + playButton.height / 2 - height / 2
            height: panel.unit

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: panel.unit / 4
                radius: height / 2
                color: "#E5E5E5"
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, knob.x + knob.width / 2)
                height: panel.unit / 4
                radius: height / 2
                color: "#3A78E6"
            }
            Rectangle {
                id: knob
                objectName: "audioSeekKnob"
                x: -width / 2
                anchors.verticalCenter: parent.verticalCenter
                width: panel.unit
                height: width
                radius: width / 2
                color: "white"
                border.color: "#3A78E6"
                border.width: 2
            }
            MouseArea {
                objectName: "audioSeekArea"
                anchors.fill: parent
                anchors.topMargin: -panel.unit / 2
                anchors.bottomMargin: -panel.unit / 2
                function follow(mouseX) {
                    var position = Math.max(0, Math.min(track.width, mouseX))
                    knob.x = position - knob.width / 2
                    if (panel.timeSecLength > 0)
                        panel.timeSecIndex = Math.round(panel.timeSecLength * position / track.width)
                }
                onPressed: {
                    panel.audioState = 0
                    counter.stop()
                    follow(mouse.x)
                }
                onPositionChanged: follow(mouse.x)
                onReleased: {
                    if (panel.layout)
                        panel.layout.seekTo(panel.timeSecIndex)
                    panel.placeBar()
                    if (panel.layout)
                        panel.layout.resumePlayAudio()
                    counter.restart()
                    panel.audioState = 1
                }
            }
        }

        Text {
            objectName: "audioElapsed"
            anchors.left: track.left
            y: track.y + track.height + panel.unit * 0.3
            font.pixelSize: panel.unit * 0.9
            color: "#666666"
            text: panel.timeText(panel.timeSecIndex)
        }
        Text {
            objectName: "audioRemaining"
            anchors.right: track.right
            y: track.y + track.height + panel.unit * 0.3
            font.pixelSize: panel.unit * 0.9
            color: "#666666"
            text: panel.timeText(panel.timeSecLength - panel.timeSecIndex)
        }
    }

    // The minimised icon with the state; a click brings the panel back.
    Rectangle {
        id: minIcon
        objectName: "audioPanelMin"
        visible: panel.isMin
        width: minText.implicitWidth + panel.unit * 3
        height: panel.unit * 2.4
        radius: height / 2
        color: "#3A78E6"

        Rectangle {
            x: panel.unit * 0.6
            anchors.verticalCenter: parent.verticalCenter
            width: panel.unit
            height: width
            radius: width / 2
            color: "white"
        }
        Text {
            id: minText
            x: panel.unit * 2
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: panel.unit
            color: "white"
            text: panel.stateText
        }
        MouseArea {
            anchors.fill: parent
            onClicked: panel.restore()
        }
    }
}

import QtQuick 2.12
import "Player"

// The live stream the students watch, shown to the teacher over the board
// with a caption and a status shade. A view of "recordVideoPlayer", which
// says what to show (startLive), counts the player's errors and decides
// when to ask for the stream again.
Item {
    id: livePlayer

    readonly property var layout: typeof recordVideoPlayer !== "undefined" ? recordVideoPlayer : null
    readonly property alias player: mediaPlayer
    // 0 hidden, 1 not started, 2 live, 3 ended.
    property int liveStatus: 0
    property bool isTeacher: true
    readonly property alias shadeText: shadeLabel.text
    readonly property alias shadeVisible: shade.visible

    function showShade(text) {
        shadeLabel.text = text
        shade.visible = true
    }

    Connections {
        target: livePlayer.layout
        ignoreUnknownSignals: true
        function onStartLive(liveUrl, state, teacher) {
            livePlayer.isTeacher = teacher
            livePlayer.liveStatus = state
            if (state === 2) {
                shade.visible = false
                if (livePlayer.layout)
                    livePlayer.layout.resetPlayRetries()
                mediaPlayer.setSource(liveUrl)
                mediaPlayer.play()
            } else if (state === 1 || state === 3) {
                livePlayer.showShade(livePlayer.layout ? livePlayer.layout.shadeText(state) : "")
                mediaPlayer.stop()
            }
        }
    }

    Image {
        objectName: "liveBackground"
        anchors.fill: parent
        visible: livePlayer.isTeacher
        source: "qrc:/res/bg_default_live_class"
        fillMode: Image.PreserveAspectCrop
    }

    Text {
        objectName: "liveCaption"
        visible: livePlayer.isTeacher
        anchors.horizontalCenter: parent.horizontalCenter
        y: livePlayer.height / 13
        color: "#333333"
        font.pixelSize: Math.max(12, livePlayer.height / 30)
        text: "当前学生正看到的画面"
    }

    // The video area: inset by a sixth of the height on every side for the
    // teacher, the whole item otherwise.
    Item {
        id: videoArea
        objectName: "liveVideoArea"
        readonly property real inset: livePlayer.isTeacher ? livePlayer.height / 6 : 0
        x: inset
        y: inset
        width: Math.max(0, livePlayer.width - 2 * inset)
        height: Math.max(0, livePlayer.height - 2 * inset)

        Rectangle {
            anchors.fill: parent
            color: "black"
        }

        MediaPlayerView {
            id: mediaPlayer
            objectName: "liveMediaPlayer"
            anchors.fill: parent
            property int lastState: 0

            onPlaybackStateChanged: {
                var state = playbackState
                var was = lastState
                lastState = state
                if (state === 1 && was !== 1) {
                    shade.visible = false
                } else if (state === 0 && was !== 0 && livePlayer.liveStatus === 2) {
                    // Only a stream that stops by itself counts: the stop
                    // the page asks for with "not started" or "ended" keeps
                    // that shade and asks the server nothing.
                    console.log("on stop")
                    if (livePlayer.layout)
                        livePlayer.layout.onPlayEnd()
                    livePlayer.showShade(livePlayer.layout ? livePlayer.layout.waitingText() : "")
                }
            }
            onVideoWidthChanged: logResolution()
            onVideoHeightChanged: logResolution()
            function logResolution() {
                if (videoWidth > 0 && videoHeight > 0)
                    console.log("live stream " + videoWidth + "x" + videoHeight + " ratio "
                                + (videoWidth / videoHeight).toFixed(3))
            }
            onPlayerError: {
                console.log("get error " + text)
                if (livePlayer.layout && livePlayer.layout.playErrorShouldRetry()) {
                    mediaPlayer.play()
                } else {
                    livePlayer.showShade(livePlayer.layout ? livePlayer.layout.waitingText() : "")
                }
            }
        }

        Rectangle {
            id: shade
            objectName: "liveShade"
            anchors.fill: parent
            color: "#CC000000"
            visible: true

            Text {
                id: shadeLabel
                objectName: "liveShadeText"
                anchors.centerIn: parent
                color: "white"
                font.pixelSize: Math.max(12, videoArea.height / 16)
                text: "直播还未开始"
            }
        }
    }
}

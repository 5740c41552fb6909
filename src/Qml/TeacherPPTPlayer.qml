import QtQuick 2.12
import "Player"

// The animation of a PPT page over the board: the page's video, paused at
// its stop points. The logic is pptPlayerLayout.animation's; this view
// plays what it asks for and reports what the player does.
Item {
    id: pptPlayer

    readonly property var layout: typeof pptPlayerLayout !== "undefined" ? pptPlayerLayout : null
    readonly property var control: layout ? layout.animation : null
    // The board's background layer the animation sits on, once shown.
    property Item boardLayer: null
    readonly property alias player: mediaPlayer

    visible: control ? control.shown : false

    // The page's size settled.
    function handleParentSizeChanged() {
        if (!visible || !parent)
            return
        x = 0
        width = parent.width
        height = control ? Math.round(width / control.whRatio) : parent.height
    }

    function reportSize() {
        if (layout && visible)
            layout.updatePlayerSize(Math.round(width), Math.round(height))
    }

    onWidthChanged: reportSize()
    onHeightChanged: reportSize()
    onVisibleChanged: {
        handleParentSizeChanged()
        reportSize()
    }

    MediaPlayerView {
        id: mediaPlayer
        objectName: "pptMediaPlayer"
        anchors.fill: parent
        Component.onCompleted: keepLastFrame(true)
        onPositionChanged: if (pptPlayer.control) pptPlayer.control.playerPositionChanged(position, duration)
        onPlaybackStateChanged: {
            if (pptPlayer.control)
                pptPlayer.control.playerStateChanged(playbackState, position, duration, videoWidth, videoHeight)
        }
        onSeekFinished: if (pptPlayer.control) pptPlayer.control.playerSeekFinished(position, duration)
        onVideoWidthChanged: if (pptPlayer.control) pptPlayer.control.playerResolutionChanged(videoWidth, videoHeight)
        onVideoHeightChanged: if (pptPlayer.control) pptPlayer.control.playerResolutionChanged(videoWidth, videoHeight)
        onPlayerError: console.log("get error", text)
    }

    Connections {
        target: pptPlayer.control
        function onPlayRequested() { mediaPlayer.play() }
        function onPauseRequested() { mediaPlayer.pause() }
        function onStopRequested() { mediaPlayer.stop() }
        function onSeekRequested(position) { mediaPlayer.seek(position) }
        function onSourceRequested(source) { mediaPlayer.setSource(source) }
        function onWhRatioChanged() { pptPlayer.handleParentSizeChanged() }
        function onShownChanged() {
            if (pptPlayer.control.shown && pptPlayer.boardLayer && pptPlayer.parent !== pptPlayer.boardLayer)
                pptPlayer.parent = pptPlayer.boardLayer
        }
    }
}

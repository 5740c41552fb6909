import QtQuick 2.12
import QtMultimedia 5.15
import com.morvane.veltro.controls 1.0

// The one video player of the class's players (PPT animation, video card):
// Qt Multimedia's MediaPlayer drawing into a frame view, with what those
// players need of a player. Playback states: 0 stopped, 1 playing, 2 paused.
// - Fine position reports (every 30 ms while playing).
// - A seek reports its end (seekFinished) once the player stands at the new
//   place: the first position report after it, or, for a seek that does not
//   move the position, a short while later.
// - The last frame can be kept (keepLastFrame): the picture shown when the
//   player stops stays instead of going black.
// - The video's resolution (videoWidth, videoHeight; 0 until known).
Item {
    id: view

    property alias source: player.source
    readonly property int playbackState: player.playbackState
    readonly property int position: player.position
    readonly property int duration: player.duration
    readonly property int videoWidth: player.metaData.resolution ? player.metaData.resolution.width : 0
    readonly property int videoHeight: player.metaData.resolution ? player.metaData.resolution.height : 0
    readonly property bool seeking: seekTarget >= 0
    readonly property alias frameCount: frames.frameCount
    property int positionInterval: 30
    property alias muted: player.muted
    // Where the last seek went; -1 when none is under way.
    property int seekTarget: -1

    signal seekFinished(int position)
    signal playerError(string text)

    function play() { player.play() }
    function pause() { player.pause() }
    function stop() { player.stop() }
    function seek(ms) {
        seekTarget = Math.max(0, ms)
        player.seek(seekTarget)
        seekWatch.restart()
    }
    function keepLastFrame(keep) {
        frames.keepLastFrame = keep
    }

    function finishSeek() {
        if (seekTarget < 0)
            return
        seekTarget = -1
        seekWatch.stop()
        view.seekFinished(player.position)
    }

    MediaPlayer {
        id: player
        autoLoad: true
        notifyInterval: view.positionInterval
        videoOutput: frames.videoSurface
        onPositionChanged: {
            if (view.seekTarget >= 0)
                view.finishSeek()
        }
        onSourceChanged: frames.clear()
        onError: view.playerError(errorString)
    }

    TQVideoFrameView {
        id: frames
        objectName: "videoFrames"
        anchors.fill: parent
    }

    // A seek to where the player already stands may bring no position
    // report: after a while it counts as done.
    Timer {
        id: seekWatch
        interval: 300
        onTriggered: view.finishSeek()
    }
}

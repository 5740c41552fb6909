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
// What a handler of this view's reports asks of it (play, pause, stop,
// seek, setSource) is done once the report has been delivered, so that a
// report never arrives inside another one.
Item {
    id: view

    // Mirrors of the player, changed only here.
    property int playbackState: 0
    property int position: 0
    property int duration: 0
    readonly property url source: player.source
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

    function play() { run(function() { player.play() }) }
    function pause() { run(function() { player.pause() }) }
    function stop() { run(function() { player.stop() }) }
    function setSource(url) { run(function() { player.source = url }) }
    function seek(ms) {
        run(function() {
            view.seekTarget = Math.max(0, ms)
            player.seek(view.seekTarget)
            seekWatch.restart()
        })
    }
    function keepLastFrame(keep) {
        frames.keepLastFrame = keep
    }

    // Reports being delivered, and what was asked meanwhile.
    property int reporting: 0
    property var pending: []

    function run(command) {
        if (reporting > 0 || pending.length > 0) {
            pending.push(command)
            if (pending.length === 1)
                Qt.callLater(view.flush)
        } else {
            command()
        }
    }
    function flush() {
        while (pending.length > 0 && reporting === 0) {
            var command = pending.shift()
            command()
        }
    }
    function report(change) {
        reporting += 1
        change()
        reporting -= 1
        if (reporting === 0 && pending.length > 0)
            Qt.callLater(view.flush)
    }

    function finishSeek() {
        if (seekTarget < 0)
            return
        seekTarget = -1
        seekWatch.stop()
        report(function() { view.seekFinished(player.position) })
    }

    MediaPlayer {
        id: player
        autoLoad: true
        notifyInterval: view.positionInterval
        videoOutput: frames.videoSurface
        onDurationChanged: view.duration = duration
        onPositionChanged: {
            view.report(function() { view.position = player.position })
            if (view.seekTarget >= 0)
                view.finishSeek()
        }
        onPlaybackStateChanged: {
            var state = playbackState
            view.report(function() {
                view.position = player.position
                view.playbackState = state
            })
        }
        onSourceChanged: frames.clear()
        onError: view.report(function() { view.playerError(errorString) })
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

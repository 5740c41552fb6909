import QtQuick 2.15
import "../CustomItem"

// A scrolling column of chat messages that follows the newest one.
Item {
    id: list

    property string teacherUserID: ""
    property real unit: 12
    property string emptyText: "暂无消息"
    // The latest this many messages are kept; 0 keeps all.
    property int maxCount: 0
    readonly property int count: messages.count

    function add(json) {
        messages.append({ "message": json })
        if (maxCount > 0 && messages.count > maxCount)
            messages.remove(0, messages.count - maxCount)
        view.followEnd()
    }
    // Many at once: one insertion and one move to the end, however many.
    function addAll(list) {
        var rows = []
        for (var i = maxCount > 0 ? Math.max(0, list.length - maxCount) : 0; i < list.length; ++i)
            rows.push({ "message": list[i] })
        messages.append(rows)
        view.followEnd()
    }
    function clear() {
        messages.clear()
    }

    ListModel { id: messages }

    ListView {
        id: view
        anchors.fill: parent
        clip: true
        model: messages
        // The view follows the newest message and drops the rows it scrolls
        // past: a row made anew for each message left its memory behind
        // (tens of KB a message, for good); a reused one keeps none.
        reuseItems: true
        delegate: ItemLiveClassMessagePublicMessage {
            width: view.width
            maxHeight: view.height
            unit: list.unit
            teacherUserID: list.teacherUserID
            message: model.message
        }
        // A message's height settles only once the list has its size and
        // the bubble its lines, after it was added: the view keeps to the end
        // until the teacher scrolls away from it.
        property bool following: true
        function followEnd() {
            following = true
            positionViewAtEnd()
        }
        onCountChanged: if (following) positionViewAtEnd()
        onContentHeightChanged: if (following && !moving) positionViewAtEnd()
        onHeightChanged: if (following) positionViewAtEnd()
        onMovementStarted: following = false
        onMovementEnded: following = atYEnd
    }
    StandardText {
        anchors.centerIn: parent
        visible: messages.count === 0
        color: "#98A4AF"
        font.pointSize: 9
        text: list.emptyText
    }
}

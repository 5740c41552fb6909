import QtQuick 2.12
import com.morvane.veltro.controls 1.0
import "../CustomItem"

// One chat message: the sender's name and the time, then the bubble. The
// teacher's own messages sit on the right in blue.
Item {
    id: item

    property var message: ({})
    property string teacherUserID: ""
    property real unit: 12
    // The most a message may take of its list's height; 0 bounds nothing.
    property real maxHeight: 0
    readonly property bool mine: teacherUserID !== "" && String(message.userID) === teacherUserID

    // Eight whole characters of the name, never half of one, then his
    // number where he has one.
    function shortName(name) {
        return StudentName.cut(name ? String(name) : "学生", message.userID, 8, "...")
    }

    height: title.height + bubble.height + unit * 0.8

    // Placed by x, not by swapping anchors: a row the list reuses for a
    // message of the other side would hold both anchors for a moment, and
    // the width they gave it would stay, cutting a longer title or bubble.
    StandardText {
        id: title
        objectName: "messageTitle"
        x: item.mine ? item.width - width - item.unit / 2 : item.unit / 2
        y: item.unit * 0.2
        color: "#98A4AF"
        font.pointSize: 8
        text: item.shortName(item.message.userName) + " " + (item.message.messageTime || "")
    }
    ItemLiveClassMessageText {
        id: bubble
        x: item.mine ? item.width - width - item.unit / 2 : item.unit / 2
        y: title.y + title.height + item.unit * 0.2
        unit: item.unit
        maxWidth: item.width * 0.8
        maxHeight: item.maxHeight > 0 ? Math.max(item.unit, item.maxHeight - bubble.y - item.unit * 0.6) : 0
        fromRight: item.mine
        bubbleColor: item.mine ? "#3A78E6" : "#E7EAEF"
        textColor: item.mine ? "white" : "#252729"
        text: item.message.messageBody || ""
    }
}

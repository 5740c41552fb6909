import QtQuick 2.12
import "../CustomItem"

// The bystanders of the class, beside the student list. The rows follow
// bystanderControlPanel's updates in place; a click outside hides the list.
PopupPanelBase {
    id: bystanderList
    objectName: "bystanderPanel"

    readonly property var source: typeof bystanderControlPanel !== "undefined" ? bystanderControlPanel : null
    readonly property int avatarCount: 10

    anchors.fill: parent

    function avatarOf(id) {
        return "qrc:/res/default_avatar/default_avatar_" + (id % avatarCount) + ".png"
    }

    function update(json) {
        var entries = json.bystanders || []
        var old = rows.count
        // A row kept for another person takes that person's avatar too.
        for (var i = 0; i < Math.min(old, entries.length); ++i) {
            var e = entries[i]
            var reused = Number(e.userID)
            rows.set(i, { userID: reused, nickName: e.nickName || "", remarkName: e.remarkName || "",
                          mobilePhone: e.mobilePhone || "", isOnline: e.isOnline === true,
                          imagePath: avatarOf(reused) })
        }
        if (old > entries.length)
            rows.remove(entries.length, old - entries.length)
        for (var j = old; j < entries.length; ++j) {
            var n = entries[j]
            var id = Number(n.userID)
            rows.append({ userID: id, nickName: n.nickName || "", remarkName: n.remarkName || "",
                          mobilePhone: n.mobilePhone || "", isOnline: n.isOnline === true,
                          imagePath: avatarOf(id) })
        }
    }

    Connections {
        target: bystanderList.source
        function onUpdateBystanders(jsonBystanders) { bystanderList.update(jsonBystanders) }
        function onShowBystanderPanel_signal() { bystanderList.visible = true }
    }

    ListModel { id: rows }

    Rectangle {
        anchors.fill: parent
        color: "#20000000"
        MouseArea {
            anchors.fill: parent
            onClicked: bystanderList.visible = false
        }
    }

    Rectangle {
        id: card
        objectName: "bystanderList"
        x: bystanderList.parent && bystanderList.parent.userListRight !== undefined ? bystanderList.parent.userListRight : 0
        y: bystanderList.parent && bystanderList.parent.topMenuBottom !== undefined ? bystanderList.parent.topMenuBottom : 0
        width: title.height * 18
        height: Math.min(bystanderList.height - y, list.y + list.contentHeight + title.height)
        radius: title.height / 3
        color: "white"
        // Clicks on the list stay on it.
        MouseArea { anchors.fill: parent }

        StandardText {
            id: title
            objectName: "bystanderTitle"
            x: height
            y: height / 2
            font.pointSize: 12
            text: "旁听列表（" + rows.count + "人)"
        }
        ListView {
            id: list
            x: title.x
            y: title.y + title.height * 2
            width: card.width - 2 * x
            height: card.height - y
            clip: true
            model: rows
            delegate: ItemLiveClassBystanderUser {
                objectName: "bystanderRow"
                width: list.width
                userID: model.userID
                remarkName: model.remarkName
                nickName: model.nickName
                mobilePhone: model.mobilePhone
                isOnline: model.isOnline
                imagePath: model.imagePath
            }
        }
    }
}

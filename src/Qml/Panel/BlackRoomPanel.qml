import QtQuick 2.12
import com.morvane.veltro.controls 1.0
import "../CustomItem"

// The students in the black room, centred on the page: "移出小黑屋" lets one
// out, "全部移出" all of them. The rows follow blackRoomPanel's updates in
// place; a click outside hides the list.
PopupPanelBase {
    id: roomList
    objectName: "blackRoomPanel"

    readonly property var source: typeof blackRoomPanel !== "undefined" ? blackRoomPanel : null

    anchors.fill: parent

    function update(json) {
        var entries = json.students || []
        var old = rows.count
        for (var i = 0; i < Math.min(old, entries.length); ++i)
            rows.set(i, row(entries[i]))
        if (old > entries.length)
            rows.remove(entries.length, old - entries.length)
        for (var j = old; j < entries.length; ++j) {
            var known = false
            for (var k = 0; k < rows.count; ++k)
                known = known || rows.get(k).userID === Number(entries[j].userID)
            if (!known)
                rows.append(row(entries[j]))
        }
    }

    function row(e) {
        return { userID: Number(e.userID), userName: e.userName || "", mobilePhone: e.mobilePhone || "",
                 imagePath: e.imagePath || "" }
    }

    Connections {
        target: roomList.source
        function onUpdateStudentInfoInBalckRoomData(studentInfos) { roomList.update(studentInfos) }
        function onShowBlackRoom_signal() { roomList.visible = true }
    }

    ListModel { id: rows }

    Rectangle {
        anchors.fill: parent
        color: "#20000000"
        MouseArea {
            anchors.fill: parent
            onClicked: roomList.visible = false
        }
    }

    Rectangle {
        id: card
        objectName: "blackRoomList"
        anchors.centerIn: parent
        width: title.height * 20
        height: Math.min(roomList.height * 0.8, list.y + list.contentHeight + allOut.height + title.height * 2)
        radius: title.height / 3
        color: "white"
        MouseArea { anchors.fill: parent }

        StandardText {
            id: title
            objectName: "blackRoomTitle"
            x: height
            y: height / 2
            font.pointSize: 12
            text: "黑屋" + rows.count + "人"
        }
        ListView {
            id: list
            x: title.x
            y: title.y + title.height * 2
            width: card.width - 2 * x
            height: allOut.y - y - title.height / 2
            clip: true
            model: rows
            delegate: Item {
                objectName: "blackRoomRow"
                property var userID: model.userID
                width: list.width
                height: 50 + title.height / 2
                Image {
                    id: avatar
                    anchors.verticalCenter: parent.verticalCenter
                    width: 50
                    height: 50
                    source: model.imagePath !== "" ? model.imagePath : "../../res/defaultUser.png"
                    asynchronous: true
                    sourceSize.width: width
                    sourceSize.height: height
                }
                Column {
                    anchors.left: avatar.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    StandardText {
                        objectName: "blackRoomName"
                        // A long name ends with "…" and his number before "移出小黑屋".
                        text: StudentName.fit(model.userName, model.userID, font,
                                              letOut.x - avatar.width - 10 - letOut.height)
                    }
                    StandardText { color: "#999999"; text: model.mobilePhone }
                }
                StandardText {
                    id: letOut
                    objectName: "letOut"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    color: "#3A78E6"
                    text: "移出小黑屋"
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: roomList.source.moveToListenArea(model.userID)
                    }
                }
            }
        }
        CustomTextButton {
            id: allOut
            objectName: "allOut"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: title.height
            text: "全部移出"
            bgColor: "#3A78E6"
            textColor: "white"
            onItemClicked: {
                roomList.source.moveAllToListenArea()
                roomList.visible = false
            }
        }
    }
}

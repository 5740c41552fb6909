import QtQuick 2.12
import "../CustomItem"

// One row of the bystander list: the avatar with an online band, the remark
// name, the nick name and the phone number.
Item {
    id: row

    property var userID: 0
    property string remarkName: "备注名"
    property string nickName: "昵称"
    property string mobilePhone: "手机号"
    property bool isOnline: false
    property string imagePath: "qrc:/res/defaultUser.png"

    width: parent ? parent.width : 300
    height: Math.max(50, texts.height) + 8

    Image {
        id: avatar
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        width: 50
        height: 50
        source: row.imagePath
        asynchronous: true
        sourceSize.width: width
        sourceSize.height: height
        Rectangle {
            objectName: "onlineBand"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: bandText.height + 2
            color: row.isOnline ? "#4BC54D" : "#999999"
            StandardText {
                id: bandText
                anchors.centerIn: parent
                color: "white"
                font.pointSize: 8
                text: row.isOnline ? "在线" : "离线"
            }
        }
    }
    Column {
        id: texts
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        StandardText { objectName: "remarkName"; text: row.remarkName }
        StandardText { color: "#999999"; text: row.nickName }
        StandardText { color: "#999999"; text: row.mobilePhone }
    }
}

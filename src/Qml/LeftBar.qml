import QtQuick 2.12
import "qrc:/Qml/CustomItem"
import "qrc:/Qml/Util/PictureSource.js" as PictureSource

// The main window's left bar: the teacher's picture and name, her
// organisation and roles, and the entry to the menu of more pages. What it
// shows is given to it.
Rectangle {
    id: root

    property real unit: 12
    property string userName: "未登录"
    property string avatarSource: ""
    property string orgName: ""
    property string roleName: ""
    property bool upgradeOffered: false

    // The teacher asks for the menu of more pages.
    signal moreRequested()

    color: "#3A78E6"

    Column {
        anchors.top: parent.top
        anchors.topMargin: 3 * root.unit
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * root.unit
        spacing: root.unit

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 5.5 * root.unit
            height: width
            radius: width / 2
            color: "#FFFFFF"

            CircleImage {
                objectName: "avatar"
                anchors.centerIn: parent
                width: parent.width - 4
                height: width
                img_src: root.avatarSource
                fallback: PictureSource.noHead
            }
        }

        StandardText {
            objectName: "userName"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.userName
            color: "#FFFFFF"
            font.pointSize: 11
            font.bold: true
        }

        // "organisation: roles" on one line when it fits; else the
        // organisation (elided) on the first line and the roles on the
        // second, so that a long name never pushes the roles out and no
        // word is broken.
        Column {
            id: orgLine
            objectName: "orgLine"
            property string orgName: root.orgName
            property string roleName: root.roleName
            readonly property string text: orgName === "" ? "" : orgName + ": " + roleName
            readonly property bool oneLine: orgMetrics.advanceWidth <= width

            width: parent.width

            TextMetrics {
                id: orgMetrics
                font: orgNameLine.font
                text: orgLine.text
            }

            StandardText {
                id: orgNameLine
                objectName: "orgNameLine"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: orgLine.oneLine ? orgLine.text : orgLine.orgName + ":"
                color: "#D8E4FA"
                font.pointSize: 9
            }

            StandardText {
                objectName: "roleLine"
                width: parent.width
                visible: !orgLine.oneLine
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: orgLine.roleName
                color: "#D8E4FA"
                font: orgNameLine.font
            }
        }
    }

    Item {
        objectName: "moreEntry"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2 * root.unit
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        height: moreColumn.height

        Column {
            id: moreColumn
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: root.unit / 3

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 2 * root.unit
                height: width
                source: "qrc:/res/live_menu/menu_nav.png"
                asynchronous: true
                smooth: true
                mipmap: true

                Rectangle {
                    objectName: "upgradeDot"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.rightMargin: -width / 2
                    width: root.unit / 2
                    height: width
                    radius: width / 2
                    color: "#F9524B"
                    visible: root.upgradeOffered
                }
            }

            StandardText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "更多"
                color: "#FFFFFF"
                font.pointSize: 9
            }
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.moreRequested()
        }
    }
}

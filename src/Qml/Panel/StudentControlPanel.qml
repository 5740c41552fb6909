import QtQuick 2.12
import "../CustomItem"

// A student's card: his name, phone and whether he is in class. It follows
// studentControl's data and closes with "×".
Rectangle {
    id: panel
    objectName: "studentControlPanel"

    property var student: ({})
    readonly property bool online: student.isOnline === true

    width: nameText.height * 18
    height: stateText.y + stateText.height + nameText.height
    color: "white"

    onWidthChanged: studentControl.contentSizeChange(width, height)
    onHeightChanged: studentControl.contentSizeChange(width, height)
    Component.onCompleted: studentControl.contentSizeChange(width, height)

    Connections {
        target: studentControl
        function onUpdateStudentData_signal(jsonUser) { panel.student = jsonUser }
    }

    StandardText {
        id: nameText
        objectName: "studentName"
        x: height
        y: height
        font.pointSize: 14
        text: panel.student.studentName || ""
    }
    StandardText {
        id: phoneText
        objectName: "studentPhone"
        anchors.left: nameText.right
        anchors.leftMargin: nameText.height / 2
        anchors.baseline: nameText.baseline
        color: "#999999"
        text: panel.student.phoneNumber || ""
    }
    StandardText {
        id: stateText
        objectName: "studentState"
        x: nameText.x
        y: nameText.y + nameText.height * 2
        width: panel.width - 2 * x
        wrapMode: Text.Wrap
        color: panel.online ? "#4BC54D" : "#999999"
        text: panel.online ? "在线" : (panel.student.studentName || "") + "还没有上线。"
    }

    StandardText {
        objectName: "closeButton"
        anchors.right: parent.right
        anchors.rightMargin: nameText.height / 2
        anchors.top: parent.top
        font.pointSize: 16
        color: "#666666"
        text: "×"
        MouseArea {
            anchors.fill: parent
            anchors.margins: -parent.height / 4
            cursorShape: Qt.PointingHandCursor
            onClicked: studentControl.dismiss()
        }
    }
}

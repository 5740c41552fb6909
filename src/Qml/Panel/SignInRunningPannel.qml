import QtQuick 2.12
import "../CustomItem"

// A running sign-in: the time left, who has not and who has signed in; once
// the time is out the bottom button closes it (and the report goes out). A
// start that waits for the last interaction's late touches says when it
// comes in place of the time.
// Folded to its strip, it tells the dialog, whose strip goes once the time
// is out.
Rectangle {
    id: panel
    objectName: "signInRunningPanel"

    property string remainText: "00:50"
    property bool ended: false
    property bool compact: false
    readonly property int signedCount: signedModel.count
    readonly property int waitingCount: waitingModel.count
    readonly property int unit: titleText.height

    width: compact ? strip.width + unit * 2 : unit * 26
    height: compact ? unit * 2.5 : bottomButton.y + bottomButton.height + unit
    color: "white"

    onCompactChanged: signInRunningDialog.setFolded(compact)
    onWidthChanged: signInRunningDialog.contentSizeChange(width, height)
    onHeightChanged: signInRunningDialog.contentSizeChange(width, height)
    Component.onCompleted: signInRunningDialog.contentSizeChange(width, height)

    ListModel { id: waitingModel }
    ListModel { id: signedModel }

    Connections {
        target: signInRunningDialog
        function onSetupStudentList_qml_signal(time, students) {
            waitingModel.clear()
            signedModel.clear()
            for (var i = 0; i < students.length; ++i)
                waitingModel.append({"name": students[i].user_name, "uid": students[i].user_id})
            panel.remainText = ("0" + Math.floor(time / 60)).slice(-2) + ":" + ("0" + time % 60).slice(-2)
        }
        function onUpdateStudentSignInStatus_qml_signal(userId, userName) {
            for (var i = waitingModel.count - 1; i >= 0; --i)
                if (waitingModel.get(i).uid === String(userId))
                    waitingModel.remove(i)
            signedModel.append({"name": userName, "uid": String(userId)})
        }
        function onUpdateRemainTimes(remainTimes, isEnd) {
            panel.remainText = remainTimes
            panel.ended = isEnd
        }
    }

    StandardText {
        id: titleText
        objectName: "signInTitle"
        visible: !panel.compact
        x: unit
        y: unit
        font.pointSize: 14
        text: "签到学生(" + panel.signedCount + "/" + (panel.signedCount + panel.waitingCount) + ")"
    }
    StandardText {
        objectName: "startWaitText"
        visible: !panel.compact && text !== ""
        anchors.right: parent.right
        anchors.rightMargin: unit
        anchors.baseline: titleText.baseline
        color: "#666666"
        text: signInRunningDialog.startWaitText
    }
    StandardText {
        id: timeLine
        objectName: "timeLine"
        visible: !panel.compact && signInRunningDialog.startWaitText === ""
        anchors.right: parent.right
        anchors.rightMargin: unit
        anchors.baseline: titleText.baseline
        color: "#FF6A3D"
        text: "倒计时 " + panel.remainText
    }

    component NameList: Column {
        property alias model: names.model
        property string heading
        spacing: unit / 2
        width: panel.width / 2 - unit * 1.5
        StandardText { objectName: "heading"; text: parent.heading; color: "#666666" }
        Rectangle {
            width: parent.width
            height: unit * 10
            color: "#F7F8FA"
            radius: unit / 4
            ListView {
                id: names
                anchors.fill: parent
                anchors.margins: unit / 2
                clip: true
                delegate: StandardText { text: model.name; height: unit * 1.5 }
            }
        }
    }

    Row {
        id: lists
        visible: !panel.compact
        x: unit
        y: titleText.y + titleText.height + unit
        spacing: unit
        NameList {
            objectName: "waitingList"
            model: waitingModel
            heading: "未签到学生(" + panel.waitingCount + ")"
        }
        NameList {
            objectName: "signedList"
            model: signedModel
            heading: "已签到学生(" + panel.signedCount + ")"
        }
    }

    CustomTextButton {
        id: bottomButton
        objectName: "bottomButton"
        visible: !panel.compact
        anchors.horizontalCenter: parent.horizontalCenter
        y: lists.y + lists.height + unit
        text: panel.ended ? "关闭" : "最小化"
        bgColor: "#3A78E6"
        textColor: "white"
        onItemClicked: {
            if (panel.ended)
                signInRunningDialog.dismiss()
            else
                panel.compact = true
        }
    }

    Row {
        id: strip
        visible: panel.compact
        x: unit
        anchors.verticalCenter: parent.verticalCenter
        spacing: unit
        StandardText {
            objectName: "compactTime"
            font.pointSize: 14
            text: "签到:" + (signInRunningDialog.startWaitText || panel.remainText)
        }
        StandardText {
            objectName: "expandButton"
            width: Math.max(implicitWidth, unit * 1.5)
            horizontalAlignment: Text.AlignHCenter
            font.pointSize: 14
            color: "#3A78E6"
            text: "⤢"
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: panel.compact = false }
        }
    }
}

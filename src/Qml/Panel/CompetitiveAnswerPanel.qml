import QtQuick 2.12
import "../CustomItem"

// The competitive answer: the teacher picks 15 or 30 seconds, the time runs
// down in large type, and the winner's name (or "无人应答") shows while the
// window counts down its last seconds in the title bar. A start that waits
// for the last interaction's late touches says when it comes, and may still
// be closed.
Rectangle {
    id: panel
    objectName: "competitiveAnswerPanel"

    // 0 not started, 1 started, 2 finished.
    property int state_: 0
    property string timeText: ""
    property string winnerText: ""
    property string closingText: "3S"
    readonly property int unit: titleText.height

    width: unit * 20
    height: titleBar.height + body.height
    color: "white"

    onWidthChanged: competitiveAnswerDialog.contentSizeChange(width, height)
    onHeightChanged: competitiveAnswerDialog.contentSizeChange(width, height)
    Component.onCompleted: competitiveAnswerDialog.contentSizeChange(width, height)

    Connections {
        target: competitiveAnswerDialog
        function onUpdateCountDown(remainSeconds) { panel.timeText = remainSeconds + "秒" }
        function onUpdateWinnerName(name) {
            panel.winnerText = name
            panel.state_ = 2
        }
        function onUpdateFinishCountDown(remainSecond) { panel.closingText = remainSecond + "S" }
    }

    function start(seconds) {
        timeText = seconds + "秒"
        state_ = 1
        competitiveAnswerDialog.startCountDown(seconds)
    }

    Rectangle {
        id: titleBar
        width: parent.width
        height: unit * 2.5
        color: "#3A78E6"
        StandardText {
            id: titleText
            objectName: "titleText"
            anchors.verticalCenter: parent.verticalCenter
            x: unit
            color: "white"
            font.pointSize: 12
            text: "抢答器"
        }
        StandardText {
            objectName: "closingText"
            visible: panel.state_ === 2
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: unit
            color: "white"
            text: panel.closingText
        }
        Item {
            objectName: "closeButton"
            visible: panel.state_ === 0 || competitiveAnswerDialog.startWaitText !== ""
            width: unit * 1.5
            height: unit * 1.5
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: unit / 2
            StandardText {
                anchors.centerIn: parent
                color: "white"
                font.pointSize: 12
                text: "×"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: competitiveAnswerDialog.dismiss()
            }
        }
    }

    Item {
        id: body
        y: titleBar.height
        width: parent.width
        height: unit * 11

        Column {
            visible: panel.state_ === 0
            anchors.centerIn: parent
            spacing: unit * 1.5
            StandardText {
                objectName: "durationHint"
                anchors.horizontalCenter: parent.horizontalCenter
                color: "#666666"
                text: "请选择抢答时长"
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: unit * 2
                Repeater {
                    model: [15, 30]
                    Rectangle {
                        objectName: "duration_" + modelData
                        width: unit * 4.5
                        height: width
                        radius: width / 2
                        color: area.containsMouse ? "#2F66C8" : "#3A78E6"
                        StandardText {
                            anchors.centerIn: parent
                            color: "white"
                            font.pointSize: 13
                            text: modelData + "秒"
                        }
                        MouseArea {
                            id: area
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: panel.start(modelData)
                        }
                    }
                }
            }
        }

        Column {
            visible: panel.state_ !== 0
            anchors.centerIn: parent
            spacing: unit
            StandardText {
                objectName: "timeText"
                anchors.horizontalCenter: parent.horizontalCenter
                color: "#FF6A3D"
                font.pointSize: 30
                text: panel.timeText
            }
            StandardText {
                objectName: "startWaitText"
                visible: text !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                color: "#666666"
                text: competitiveAnswerDialog.startWaitText
            }
            StandardText {
                objectName: "winnerText"
                visible: panel.state_ === 2
                anchors.horizontalCenter: parent.horizontalCenter
                font.pointSize: 14
                text: panel.winnerText
            }
        }
    }
}

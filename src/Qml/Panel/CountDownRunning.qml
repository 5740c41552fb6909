import QtQuick 2.12
import "../CustomItem"

// The running count-down: four digit boxes, start / pause, end and a compact
// strip. countDownLayout keeps and counts the time; the panel shows it.
Rectangle {
    id: panel
    objectName: "countDownRunningPanel"

    readonly property int timeLeft: countDownLayout.timeLeft
    readonly property bool running: countDownLayout.counting
    property bool compact: false
    property string titleText: "倒计时"
    readonly property int unit: heading.height
    readonly property string minutesText: ("0" + Math.floor(timeLeft / 60)).slice(-2)
    readonly property string secondsText: ("0" + timeLeft % 60).slice(-2)

    width: compact ? strip.width + unit * 2 : unit * 20
    height: compact ? unit * 2.5 : buttons.y + buttons.height + unit
    color: "white"

    onWidthChanged: countDownLayout.contentSizeChange(width, height)
    onHeightChanged: countDownLayout.contentSizeChange(width, height)
    Component.onCompleted: countDownLayout.contentSizeChange(width, height)

    Connections {
        target: countDownLayout
        function onShowCountDown_signal(timeSec, title) {
            panel.titleText = title === "" ? "倒计时" : title
            panel.visible = true
        }
        function onShowCountDownSetting_signal() {
            if (!panel.visible)
                return
            panel.visible = false
            countDownLayout.countDownDismiss()
        }
    }

    StandardText {
        id: heading
        objectName: "countDownTitle"
        visible: !panel.compact
        x: unit
        y: unit
        font.pointSize: 14
        text: panel.titleText
    }

    Row {
        id: digits
        objectName: "digits"
        visible: !panel.compact
        anchors.horizontalCenter: parent.horizontalCenter
        y: heading.y + heading.height + unit
        spacing: unit / 3
        Repeater {
            model: [panel.minutesText[0], panel.minutesText[1], ":", panel.secondsText[0], panel.secondsText[1]]
            Rectangle {
                width: modelData === ":" ? unit : unit * 2.4
                height: unit * 3.2
                radius: unit / 4
                color: modelData === ":" ? "transparent" : "#F2F4F7"
                StandardText {
                    anchors.centerIn: parent
                    font.pointSize: 24
                    text: modelData
                }
            }
        }
    }

    Row {
        id: buttons
        visible: !panel.compact
        anchors.horizontalCenter: parent.horizontalCenter
        y: digits.y + digits.height + unit
        spacing: unit
        CustomTextButton {
            objectName: "minimiseButton"
            text: "最小化"
            borderColor: "#CCCCCC"
            onItemClicked: {
                panel.compact = true
                countDownLayout.turnMinSize()
            }
        }
        CustomTextButton {
            objectName: "startPauseButton"
            text: panel.running ? "暂停" : "开始"
            bgColor: "#3A78E6"
            textColor: "white"
            onItemClicked: panel.running ? countDownLayout.pauseCounting() : countDownLayout.startCounting()
        }
        CustomTextButton {
            objectName: "endButton"
            text: "结束"
            borderColor: "#CCCCCC"
            onItemClicked: {
                panel.visible = false
                countDownLayout.countDownDismiss()
            }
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
            font.pointSize: 16
            text: panel.minutesText + ":" + panel.secondsText
        }
        StandardText {
            objectName: "expandButton"
            width: Math.max(implicitWidth, unit * 1.5)
            horizontalAlignment: Text.AlignHCenter
            font.pointSize: 16
            color: "#3A78E6"
            text: "⤢"
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: panel.compact = false }
        }
    }
}

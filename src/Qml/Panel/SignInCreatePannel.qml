import QtQuick 2.12
import "../CustomItem"

// Starting a sign-in: how long the students have (30 s to 3 minutes).
Rectangle {
    id: panel
    objectName: "signInCreatePanel"

    property int chosenSeconds: 30
    readonly property int unit: titleText.height

    width: unit * 22
    height: buttons.y + buttons.height + unit
    color: "white"

    onWidthChanged: signInCreateDialog.contentSizeChange(width, height)
    onHeightChanged: signInCreateDialog.contentSizeChange(width, height)
    Component.onCompleted: signInCreateDialog.contentSizeChange(width, height)

    StandardText {
        id: titleText
        x: unit
        y: unit
        font.pointSize: 14
        text: "发起全员签到"
    }
    StandardText {
        id: hint
        x: unit
        y: titleText.y + titleText.height + unit
        color: "#666666"
        text: "请设定签到时长"
    }

    Row {
        id: choices
        x: unit
        y: hint.y + hint.height + unit
        spacing: unit
        Repeater {
            model: [{"label": "30s", "value": 30}, {"label": "1分钟", "value": 60},
                    {"label": "2分钟", "value": 120}, {"label": "3分钟", "value": 180}]
            Item {
                objectName: "duration_" + modelData.value
                readonly property bool chosen: panel.chosenSeconds === modelData.value
                width: choice.width
                height: choice.height
                Row {
                    id: choice
                    spacing: unit / 3
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: unit
                        height: unit
                        radius: unit / 2
                        border.color: choice.parent.chosen ? "#3A78E6" : "#999999"
                        Rectangle {
                            anchors.centerIn: parent
                            width: unit / 2
                            height: unit / 2
                            radius: unit / 4
                            color: "#3A78E6"
                            visible: choice.parent.chosen
                        }
                    }
                    StandardText { text: modelData.label }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: panel.chosenSeconds = modelData.value
                }
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: unit
        y: choices.y + choices.height + unit * 1.5
        spacing: unit
        CustomTextButton {
            objectName: "closeButton"
            text: "关闭"
            borderColor: "#CCCCCC"
            onItemClicked: signInCreateDialog.dismiss()
        }
        CustomTextButton {
            objectName: "startButton"
            text: "开始"
            bgColor: "#3A78E6"
            textColor: "white"
            onItemClicked: signInCreateDialog.start(panel.chosenSeconds)
        }
    }
}

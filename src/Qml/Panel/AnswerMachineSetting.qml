import QtQuick 2.12
import "../CustomItem"

// The single-choice setting: the answering time, 4 to 6 options and the one
// correct letter. A smaller option count that leaves the chosen letter out
// moves the answer back to A.
Rectangle {
    id: panel
    objectName: "choiceSettingPanel"

    property int seconds: 180
    property int options: 4
    property int correct: 0
    readonly property int unit: titleText.height
    readonly property var letters: ["A", "B", "C", "D", "E", "F"]

    width: unit * 28
    height: buttons.y + buttons.height + unit
    color: "white"

    onWidthChanged: choiceQuestionDialog.contentSizeChange(width, height)
    onHeightChanged: choiceQuestionDialog.contentSizeChange(width, height)
    Component.onCompleted: choiceQuestionDialog.contentSizeChange(width, height)

    StandardText {
        id: titleText
        x: unit
        y: unit
        font.pointSize: 14
        text: "单选题"
    }

    Column {
        id: rows
        x: unit
        y: titleText.y + titleText.height + unit
        spacing: unit

        Row {
            spacing: unit / 2
            StandardText { width: unit * 5; anchors.verticalCenter: parent.verticalCenter; text: "答题时间" }
            Repeater {
                model: [60, 180, 300, 600]
                ChoiceCircle {
                    objectName: "time_" + modelData
                    text: modelData / 60 + "分钟"
                    chosen: panel.seconds === modelData
                    onItemClicked: panel.seconds = modelData
                }
            }
        }
        Row {
            spacing: unit / 2
            StandardText { width: unit * 5; anchors.verticalCenter: parent.verticalCenter; text: "选项个数" }
            Repeater {
                model: [4, 5, 6]
                ChoiceCircle {
                    objectName: "options_" + modelData
                    text: modelData
                    chosen: panel.options === modelData
                    onItemClicked: {
                        panel.options = modelData
                        if (panel.correct >= modelData)
                            panel.correct = 0
                    }
                }
            }
        }
        Row {
            spacing: unit / 2
            StandardText { width: unit * 5; anchors.verticalCenter: parent.verticalCenter; text: "正确答案" }
            Repeater {
                model: panel.letters
                ChoiceCircle {
                    objectName: "answer_" + modelData
                    visible: index < panel.options
                    text: modelData
                    chosen: panel.correct === index
                    onItemClicked: panel.correct = index
                }
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: unit
        y: rows.y + rows.height + unit * 1.5
        spacing: unit
        CustomTextButton {
            objectName: "cancelButton"
            text: "取消"
            borderColor: "#CCCCCC"
            onItemClicked: choiceQuestionDialog.cancel()
        }
        CustomTextButton {
            objectName: "okButton"
            text: "设置完成"
            bgColor: "#3A78E6"
            textColor: "white"
            onItemClicked: {
                panel.visible = false
                choiceQuestionDialog.ok(panel.correct, panel.options, panel.seconds)
            }
        }
    }
}

import QtQuick 2.12
import "../CustomItem"

// The multiple-choice setting: the answering time, 4 to 8 options, the
// correct letters (toggled, and listed again in letter order with a remove
// button each) and whether the students are told how many are correct. A
// smaller option count un-chooses the letters beyond it; "设置完成" waits
// for at least one chosen letter.
Rectangle {
    id: panel
    objectName: "multiChoiceSettingPanel"

    property int seconds: 180
    property int options: 4
    property bool notice: true
    // The chosen option indexes, ascending.
    property var chosen: []
    readonly property var sendable: chosen.filter(function (i) { return i < panel.options })
    readonly property int unit: titleText.height
    readonly property var letters: ["A", "B", "C", "D", "E", "F", "G", "H"]

    function toggle(i) {
        var next = chosen.filter(function (c) { return c !== i })
        if (next.length === chosen.length)
            next.push(i)
        next.sort(function (a, b) { return a - b })
        chosen = next
    }

    width: unit * 34
    height: buttons.y + buttons.height + unit
    color: "white"

    onWidthChanged: multiChoiceQuestionDialog.contentSizeChange(width, height)
    onHeightChanged: multiChoiceQuestionDialog.contentSizeChange(width, height)
    Component.onCompleted: multiChoiceQuestionDialog.contentSizeChange(width, height)

    StandardText {
        id: titleText
        x: unit
        y: unit
        font.pointSize: 14
        text: "多选题"
    }

    Column {
        id: rows
        x: unit
        y: titleText.y + titleText.height + unit
        spacing: unit

        Row {
            spacing: unit / 2
            StandardText { width: unit * 6; anchors.verticalCenter: parent.verticalCenter; text: "答题时间" }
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
            StandardText { width: unit * 6; anchors.verticalCenter: parent.verticalCenter; text: "选项个数" }
            Repeater {
                model: [4, 5, 6, 7, 8]
                ChoiceCircle {
                    objectName: "options_" + modelData
                    text: modelData
                    chosen: panel.options === modelData
                    onItemClicked: {
                        panel.options = modelData
                        panel.chosen = panel.chosen.filter(function (i) { return i < modelData })
                    }
                }
            }
        }
        Row {
            spacing: unit / 2
            StandardText { width: unit * 6; anchors.verticalCenter: parent.verticalCenter; text: "多选答案" }
            Repeater {
                model: panel.letters
                ChoiceCircle {
                    objectName: "answer_" + modelData
                    visible: index < panel.options
                    text: modelData
                    chosen: panel.chosen.indexOf(index) >= 0
                    onItemClicked: panel.toggle(index)
                }
            }
        }
        Row {
            height: unit * 2
            spacing: unit / 2
            StandardText { width: unit * 6; anchors.verticalCenter: parent.verticalCenter; text: "正确答案" }
            Repeater {
                model: panel.chosen
                Row {
                    objectName: "correct_" + panel.letters[modelData]
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: unit / 4
                    StandardText { font.pointSize: 12; color: "#3A78E6"; text: panel.letters[modelData] }
                    StandardText {
                        objectName: "remove_" + panel.letters[modelData]
                        color: "#999999"
                        text: "✕"
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -unit / 4
                            cursorShape: Qt.PointingHandCursor
                            onClicked: panel.toggle(modelData)
                        }
                    }
                }
            }
        }
        Row {
            spacing: unit / 2
            StandardText { width: unit * 6; anchors.verticalCenter: parent.verticalCenter; text: "提示答案个数" }
            ChoiceCircle {
                objectName: "notice_yes"
                text: "是"
                chosen: panel.notice
                onItemClicked: panel.notice = true
            }
            ChoiceCircle {
                objectName: "notice_no"
                text: "否"
                chosen: !panel.notice
                onItemClicked: panel.notice = false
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
            onItemClicked: multiChoiceQuestionDialog.cancel()
        }
        CustomTextButton {
            objectName: "okButton"
            readonly property bool ready: panel.sendable.length > 0
            text: "设置完成"
            bgColor: ready ? "#3A78E6" : "#CCCCCC"
            textColor: "white"
            onItemClicked: {
                if (!ready)
                    return
                panel.visible = false
                multiChoiceQuestionDialog.ok(panel.sendable, panel.options, panel.seconds, panel.notice)
            }
        }
    }
}

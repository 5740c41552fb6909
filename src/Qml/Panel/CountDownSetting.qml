import QtQuick 2.12
import "../CustomItem"

// The count-down's time (0 to 10 minutes, 0 to 55 seconds in steps of 5,
// never under 10 seconds in all) and an optional title.
Rectangle {
    id: panel
    objectName: "countDownSettingPanel"

    property string chosenTitle: ""
    readonly property int unit: titleText.height

    width: unit * 22
    height: buttons.y + buttons.height + unit
    color: "white"

    onWidthChanged: countDownSettingDialog.contentSizeChange(width, height)
    onHeightChanged: countDownSettingDialog.contentSizeChange(width, height)
    Component.onCompleted: countDownSettingDialog.contentSizeChange(width, height)

    StandardText {
        id: titleText
        x: unit
        y: unit
        font.pointSize: 14
        text: "倒计时"
    }

    Row {
        id: titles
        x: unit
        y: titleText.y + titleText.height + unit
        spacing: unit / 2
        Repeater {
            model: ["做习题", "课堂小考", "课间休息"]
            CustomTextButton {
                objectName: "title_" + modelData
                text: modelData
                borderColor: panel.chosenTitle === modelData ? "#3A78E6" : "#CCCCCC"
                textColor: panel.chosenTitle === modelData ? "#3A78E6" : "#252729"
                onItemClicked: panel.chosenTitle = modelData
            }
        }
    }

    Row {
        id: time
        x: unit
        y: titles.y + titles.height + unit
        spacing: unit / 2
        CountUpDown {
            id: minutes
            objectName: "minutes"
            minValue: 0
            maxValue: 10
            step: 1
            choosedValue: 3
            onChoosedValueChanged: {
                // Zero minutes: at least 10 seconds.
                seconds.minValue = choosedValue === 0 ? 10 : 0
                if (choosedValue === 0 && seconds.choosedValue <= 10)
                    seconds.choosedValue = 10
            }
        }
        StandardText { anchors.verticalCenter: parent.verticalCenter; text: "分" }
        CountUpDown {
            id: seconds
            objectName: "seconds"
            minValue: 0
            maxValue: 55
            step: 5
            choosedValue: 0
        }
        StandardText { anchors.verticalCenter: parent.verticalCenter; text: "秒" }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: unit
        y: time.y + time.height + unit
        spacing: unit
        CustomTextButton {
            objectName: "cancelButton"
            text: "取消"
            borderColor: "#CCCCCC"
            onItemClicked: {
                panel.visible = false
                countDownSettingDialog.cancel()
            }
        }
        CustomTextButton {
            objectName: "okButton"
            text: "确定"
            bgColor: "#3A78E6"
            textColor: "white"
            onItemClicked: {
                var total = minutes.choosedValue * 60 + seconds.choosedValue
                panel.visible = false
                countDownSettingDialog.ok(total, panel.chosenTitle)
            }
        }
    }
}

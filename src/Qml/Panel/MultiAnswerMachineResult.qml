import QtQuick 2.12
import "../CustomItem"

// The running choice question's results: who has submitted, the time left,
// and one tab per column of the tally (not submitted, correct, each offered
// letter). The tally itself is the window's; this only shows it. A start
// that waits for the last interaction's late touches says when it comes in
// place of the time.
Rectangle {
    id: panel
    objectName: "choiceResultPanel"

    readonly property var tally: multiChoiceQuestionLayout.tally
    readonly property var letters: ["A", "B", "C", "D", "E", "F", "G", "H"]
    // The shown column's key: "usmt", the correct key or a letter.
    property string shownKey: ""
    readonly property string currentKey: shownKey === "" ? tally.correctKey : shownKey
    readonly property var shownLines: { tally.revision; return tally.lines(panel.currentKey) }
    property bool compact: false
    readonly property int unit: remaining.height

    width: compact ? strip.width + unit * 2 : unit * 40
    height: compact ? unit * 2.5 : buttons.y + buttons.height + unit
    color: "white"

    onWidthChanged: multiChoiceQuestionLayout.contentSizeChange(width, height)
    onHeightChanged: multiChoiceQuestionLayout.contentSizeChange(width, height)
    Component.onCompleted: multiChoiceQuestionLayout.contentSizeChange(width, height)

    Connections {
        target: multiChoiceQuestionLayout
        // A new question shows its correct column first.
        function onUpdateMultiChoiceData_signal() { panel.shownKey = "" }
    }

    Text {
        id: header
        objectName: "resultHeader"
        visible: !panel.compact
        x: unit
        anchors.verticalCenter: remaining.verticalCenter
        font.family: "SimSun"
        textFormat: Text.RichText
        text: "<font size='16'>答案结果</font>(<font color='blue'>" + tally.submitted
              + "人已提交，</font><font color='red'> 还有" + tally.notSubmitted + "人未提交</font>)"
    }
    StandardText {
        objectName: "startWaitText"
        visible: !panel.compact && text !== ""
        anchors.right: parent.right
        anchors.rightMargin: unit
        y: unit
        font.pointSize: 12
        color: "#666666"
        text: multiChoiceQuestionLayout.startWaitText
    }
    StandardText {
        id: remaining
        objectName: "remainingTime"
        visible: !panel.compact && multiChoiceQuestionLayout.startWaitText === ""
        anchors.right: parent.right
        anchors.rightMargin: unit
        y: unit
        font.pointSize: 12
        color: "#FF6A3D"
        text: "倒计时 " + multiChoiceQuestionLayout.remainingText
    }

    component Tab: Rectangle {
        property string key
        property string title
        property string countText
        readonly property bool current: panel.currentKey === key
        width: unit * 5.5
        height: unit * 3
        radius: unit / 4
        color: current ? "#3A78E6" : "#F2F4F7"
        Column {
            anchors.centerIn: parent
            StandardText {
                anchors.horizontalCenter: parent.horizontalCenter
                color: current ? "white" : "#252729"
                text: title
            }
            StandardText {
                objectName: "tabCount"
                anchors.horizontalCenter: parent.horizontalCenter
                color: current ? "white" : "#666666"
                text: countText
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: panel.shownKey = key
        }
    }

    Flow {
        id: tabs
        visible: !panel.compact
        x: unit
        y: remaining.y + remaining.height + unit
        width: panel.width - unit * 2
        spacing: unit / 3
        Tab {
            objectName: "tab_usmt"
            key: "usmt"
            title: "未提交"
            countText: { tally.revision; return tally.count(key) + "人未提交" }
        }
        Tab {
            objectName: "tab_correct"
            key: tally.correctKey
            title: "正确答案" + tally.correctKey
            countText: { tally.revision; return tally.count(key) + "人提交" }
        }
        Repeater {
            model: panel.letters
            Tab {
                objectName: "tab_" + modelData
                visible: index < tally.options
                key: modelData
                title: "选项" + modelData
                countText: { tally.revision; return tally.count(key) + "人提交" }
            }
        }
    }

    Rectangle {
        id: columnBox
        visible: !panel.compact
        x: unit
        y: tabs.y + tabs.height + unit
        width: panel.width - unit * 2
        height: unit * 14
        color: "#F7F8FA"
        radius: unit / 4
        ListView {
            objectName: "column"
            anchors.fill: parent
            anchors.margins: unit / 2
            clip: true
            model: panel.shownLines
            delegate: StandardText { text: modelData; height: unit * 1.5 }
        }
    }

    Row {
        id: buttons
        visible: !panel.compact
        anchors.right: parent.right
        anchors.rightMargin: unit
        y: columnBox.y + columnBox.height + unit
        spacing: unit
        CustomTextButton {
            objectName: "minimiseButton"
            text: "最小化"
            borderColor: "#CCCCCC"
            onItemClicked: {
                panel.compact = true
                multiChoiceQuestionLayout.turnMinSize()
            }
        }
        CustomTextButton {
            objectName: "endButton"
            text: "结束答题"
            bgColor: "#3A78E6"
            textColor: "white"
            onItemClicked: {
                panel.visible = false
                multiChoiceQuestionLayout.endChoiceQuestion()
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
            objectName: "compactTitle"
            font.pointSize: 14
            text: "选择题"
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

import QtQuick 2.12
import com.morvane.veltro.controls 1.0
import ".."

// The review of the students' onsite homework: tools above a private board
// with the shown student's picture, the students who handed in on the right.
// A view of "onsiteHomeworkLayout", which holds the records and the board.
PopupPanelBase {
    id: panel

    readonly property var layout: typeof onsiteHomeworkLayout !== "undefined" ? onsiteHomeworkLayout : null
    readonly property real unit: typeof normalTextHeight !== "undefined" && normalTextHeight > 0
                                 ? normalTextHeight : 12
    // Where the minimised bar sits; the container sets them.
    property real minX: unit
    property real minY: unit
    property bool isMin: false
    property string selectedUserID: "0"
    property bool currentSelected: false
    // 0 blue pen, 1 red pen, 2 eraser.
    property int currentTool: 1
    property string backgroundText: ""

    readonly property string introText: "1、学生提交答案后，你可以对学生的答案进行手动批改和旋转等操作\n"
                                        + "2、点击\"发给学生\"，学生会立即看到你的批改结果\n"
                                        + "3、可以将学生的答案贴到板书备讲，结束答题后，该答案会显示在您的板书区"

    width: parent ? parent.width - x : 0
    height: parent ? parent.height - y : 0

    function rowOf(userID) {
        for (var i = 0; i < studentModel.count; ++i)
            if (studentModel.get(i).userID === userID)
                return i
        return -1
    }

    ListModel {
        id: studentModel
    }

    // A button of the tool row: a label, highlighted while its tool is chosen.
    component ToolButton: Rectangle {
        id: toolButton
        property string label
        property bool highlighted: false
        signal clicked()
        width: toolText.implicitWidth + panel.unit * 1.5
        height: panel.unit * 2.2
        radius: panel.unit / 3
        color: highlighted ? "#3A78E6" : (toolMouse.containsMouse ? "#EEF3FD" : "#F5F5F5")
        Text {
            id: toolText
            anchors.centerIn: parent
            text: toolButton.label
            color: toolButton.highlighted ? "white" : "#333333"
            font.pixelSize: panel.unit
        }
        MouseArea {
            id: toolMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: toolButton.clicked()
        }
    }

    Connections {
        target: panel.layout
        ignoreUnknownSignals: true
        function onShowOnsiteHomework_signal(show) {
            if (!show) {
                panel.visible = false
                return
            }
            panel.isMin = false
            panel.visible = true
            panel.selectedUserID = "0"
            panel.currentSelected = false
            studentModel.clear()
            board.visible = false
            panel.backgroundText = panel.introText
        }
        function onSetBackgroundText_signal(str) {
            panel.backgroundText = str
        }
        function onSetUserImageVisible_signal(visible) {
            board.visible = visible
        }
        function onSetCurrentStudentOnsiteHomework_signal(json) {
            if (panel.selectedUserID === "0") {
                panel.selectedUserID = json.userID
                panel.layout.onUserClicked(json.userID, json.userName)
            }
            // Another student's notice leaves the shown student's dot alone.
            if (String(json.userID) === panel.selectedUserID)
                panel.currentSelected = json.isSelected
            var row = panel.rowOf(json.userID)
            if (row >= 0) {
                studentModel.setProperty(row, "isSelected", json.isSelected)
                studentModel.setProperty(row, "isCritique", json.isCritique)
                studentModel.setProperty(row, "isHaveToSee", json.isHaveToSee)
            } else {
                studentModel.append({ userID: json.userID, userName: json.userName,
                                      position: studentModel.count, isSelected: json.isSelected,
                                      isCritique: json.isCritique, isHaveToSee: json.isHaveToSee })
            }
        }
        function onUserImageSelected_signal(userID, isSelected) {
            var id = String(userID)
            var row = panel.rowOf(id)
            if (row >= 0)
                studentModel.setProperty(row, "isSelected", isSelected)
            if (id === panel.selectedUserID)
                panel.currentSelected = isSelected
        }
        function onUserImageHaveSee_signal(userID) {
            var row = panel.rowOf(String(userID))
            if (row >= 0)
                studentModel.setProperty(row, "isHaveToSee", true)
        }
    }

    // The full view: a cover that takes every click, the card in its centre.
    Rectangle {
        objectName: "onsiteHomeworkCover"
        anchors.fill: parent
        visible: !panel.isMin
        color: "#20000000"
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }

        Rectangle {
            id: card
            objectName: "onsiteHomeworkCard"
            width: Math.min(parent.width - 2 * panel.unit, panel.unit * 80)
            height: Math.min(parent.height - 2 * panel.unit, panel.unit * 52)
            anchors.centerIn: parent
            radius: panel.unit / 2
            color: "white"

            Row {
                id: toolRow
                x: panel.unit
                y: panel.unit * 0.6
                spacing: panel.unit * 0.6
                ToolButton {
                    objectName: "homeworkBluePen"
                    label: "蓝笔"
                    highlighted: panel.currentTool === 0
                    onClicked: { panel.currentTool = 0; panel.layout.onBlueClick() }
                }
                ToolButton {
                    objectName: "homeworkRedPen"
                    label: "红笔"
                    highlighted: panel.currentTool === 1
                    onClicked: { panel.currentTool = 1; panel.layout.onRedClick() }
                }
                ToolButton {
                    objectName: "homeworkEraser"
                    label: "橡皮"
                    highlighted: panel.currentTool === 2
                    onClicked: { panel.currentTool = 2; panel.layout.onEraserClick() }
                }
                ToolButton {
                    objectName: "homeworkRotate"
                    label: "旋转"
                    onClicked: panel.layout.onRotate()
                }
                Rectangle {
                    objectName: "homeworkPasteToggle"
                    width: pasteRow.width + panel.unit
                    height: panel.unit * 2.2
                    color: "transparent"
                    Row {
                        id: pasteRow
                        anchors.centerIn: parent
                        spacing: panel.unit / 3
                        Rectangle {
                            objectName: "homeworkPasteDot"
                            width: panel.unit
                            height: width
                            radius: width / 2
                            anchors.verticalCenter: parent.verticalCenter
                            border.width: 1
                            border.color: "#3A78E6"
                            color: panel.currentSelected ? "#3A78E6" : "white"
                        }
                        Text {
                            text: "贴到黑板备讲"
                            color: "#333333"
                            font.pixelSize: panel.unit
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: panel.layout.onSelect()
                    }
                }
                ToolButton {
                    objectName: "homeworkSendToStudent"
                    label: "发给学生"
                    onClicked: panel.layout.onCritique()
                }
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: panel.unit
                y: toolRow.y
                spacing: panel.unit * 0.6
                ToolButton {
                    objectName: "homeworkMinimise"
                    label: "最小化"
                    onClicked: { panel.isMin = true; panel.layout.onMinisize() }
                }
                ToolButton {
                    objectName: "homeworkComplete"
                    label: "结束答题"
                    highlighted: true
                    onClicked: panel.layout.onComplete()
                }
            }

            // The board area: the notice text, the board over it.
            Rectangle {
                id: boardArea
                objectName: "onsiteHomeworkBoardArea"
                x: panel.unit
                y: toolRow.y + toolRow.height + panel.unit * 0.6
                width: card.width - studentList.width - 3 * panel.unit
                height: card.height - y - panel.unit
                color: "#F7F8FA"
                clip: true
                Text {
                    objectName: "onsiteHomeworkBackgroundText"
                    anchors.fill: parent
                    anchors.margins: panel.unit
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    lineHeight: 1.5
                    color: "#666666"
                    font.pixelSize: panel.unit
                    text: panel.backgroundText
                }
                ViewLiveClassDrawLayout {
                    id: board
                    objectName: "onsiteHomeWorkDrawLayout"
                    anchors.fill: parent
                    visible: false
                }
            }

            // The students who handed in, in order of arrival.
            Rectangle {
                id: studentList
                objectName: "onsiteHomeworkStudentList"
                anchors.right: parent.right
                anchors.rightMargin: panel.unit
                y: boardArea.y
                width: panel.unit * 14
                height: boardArea.height
                border.width: 1
                border.color: "#E5E5E5"
                Text {
                    anchors.centerIn: parent
                    visible: studentModel.count === 0
                    text: "暂无学生提交答案"
                    color: "#999999"
                    font.pixelSize: panel.unit
                }
                ListView {
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    model: studentModel
                    delegate: Rectangle {
                        objectName: "homeworkStudentRow" + model.userID
                        width: ListView.view.width
                        height: panel.unit * 2.6
                        color: model.userID === panel.selectedUserID ? "#EEF3FD" : "white"
                        readonly property var medal: ["#DFBB52", "#C7C7C7", "#E0A79C"]
                        Rectangle {
                            id: rank
                            x: panel.unit / 2
                            width: panel.unit * 1.6
                            height: width
                            anchors.verticalCenter: parent.verticalCenter
                            color: model.position < 3 ? parent.medal[model.position] : "transparent"
                            Text {
                                anchors.centerIn: parent
                                text: model.position + 1
                                color: model.position < 3 ? "white" : "#3A78E6"
                                font.pixelSize: panel.unit * 0.9
                            }
                        }
                        Text {
                            anchors.left: rank.right
                            anchors.leftMargin: panel.unit / 2
                            anchors.right: seen.left
                            anchors.rightMargin: panel.unit / 2
                            anchors.verticalCenter: parent.verticalCenter
                            // A long name ends with "…" before his number.
                            text: StudentName.fit(model.userName, model.userID, font, width)
                            color: "#333333"
                            font.pixelSize: panel.unit
                        }
                        Text {
                            id: seen
                            anchors.right: parent.right
                            anchors.rightMargin: panel.unit / 2
                            anchors.verticalCenter: parent.verticalCenter
                            text: model.isHaveToSee ? "已查看" : "未查看"
                            color: model.isHaveToSee ? "#5B5E5F" : "#f5222d"
                            font.pixelSize: panel.unit * 0.9
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                // Shown first, so that his notice sets the dot.
                                panel.selectedUserID = model.userID
                                panel.layout.onUserClicked(model.userID, model.userName)
                            }
                        }
                    }
                }
            }
        }
    }

    // The minimised bar.
    Rectangle {
        objectName: "onsiteHomeworkMinBar"
        visible: panel.isMin
        x: panel.minX
        y: panel.minY
        width: minRow.width + panel.unit * 1.5
        height: panel.unit * 2.4
        radius: height / 2
        color: "#C01D2943"
        Row {
            id: minRow
            anchors.centerIn: parent
            spacing: panel.unit / 2
            Text {
                text: "拍照答题"
                color: "white"
                font.pixelSize: panel.unit
            }
            Text {
                text: "⤢"
                color: "white"
                font.pixelSize: panel.unit
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                panel.isMin = false
                panel.layout.onShowNormal()
            }
        }
    }
}

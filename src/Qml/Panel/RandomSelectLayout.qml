import QtQuick 2.12
import "../CustomItem"

// The random pick: the name line runs through the candidates while the roll
// goes, and the buttons follow the roll: start and exit; stop; restart,
// upstage and exit. The roll itself is randomSelectLayout's.
Rectangle {
    id: panel
    objectName: "randomSelectPanel"

    readonly property int rollState: randomSelectLayout.rollState
    readonly property int unit: heading.height
    property int candidateCount: 0

    width: unit * 22
    height: buttons.y + buttons.height + unit * 1.5
    color: "white"

    onWidthChanged: randomSelectLayout.contentSizeChange(width, height)
    onHeightChanged: randomSelectLayout.contentSizeChange(width, height)
    Component.onCompleted: randomSelectLayout.contentSizeChange(width, height)

    Connections {
        target: randomSelectLayout
        function onShowRandomSelect_signal(jaStudents) {
            panel.candidateCount = jaStudents.length
            panel.visible = true
        }
    }

    component RollButton: Rectangle {
        id: button
        property string text
        property bool active: true
        // The light style for leaving.
        property bool quiet: false
        signal clicked()
        width: unit * 5.5
        height: unit * 2.4
        radius: height / 2
        color: quiet ? (area.containsMouse ? "#E5E7EA" : "#F0F2F5")
                     : !active ? "#C9D6EE" : area.containsMouse ? "#2F66C8" : "#3A78E6"
        StandardText {
            anchors.centerIn: parent
            color: button.quiet ? "#252729" : "white"
            font.pointSize: 12
            text: button.text
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            enabled: button.active
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
    }

    StandardText {
        id: heading
        objectName: "heading"
        x: unit
        y: unit
        font.pointSize: 14
        text: "随机选 (" + panel.candidateCount + "人)"
    }

    Rectangle {
        id: nameBox
        x: unit
        y: heading.y + heading.height + unit
        width: parent.width - unit * 2
        height: unit * 5
        radius: unit / 2
        color: "#F3F7FE"
        border.color: "#3A78E6"
        StandardText {
            objectName: "nameLine"
            anchors.centerIn: parent
            font.pointSize: 22
            color: panel.rollState === 2 ? "#FF6A3D" : "#252729"
            text: panel.rollState === 0 ? "幸运儿是:)" : randomSelectLayout.currentName
        }
    }

    Row {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        y: nameBox.y + nameBox.height + unit * 1.5
        spacing: unit
        RollButton {
            objectName: "startButton"
            visible: panel.rollState === 0
            text: "开始"
            onClicked: randomSelectLayout.startRandomSelectClicked()
        }
        RollButton {
            objectName: "stopButton"
            visible: panel.rollState === 1
            // Held back until the roll has shown somebody.
            active: randomSelectLayout.currentId !== 0
            text: "停止"
            onClicked: randomSelectLayout.stopRandomSelectClicked(randomSelectLayout.currentId)
        }
        RollButton {
            objectName: "restartButton"
            visible: panel.rollState === 2
            text: "重新选"
            onClicked: randomSelectLayout.startRandomSelectClicked()
        }
        RollButton {
            objectName: "upstageButton"
            visible: panel.rollState === 2
            text: "上讲台"
            onClicked: {
                randomSelectLayout.upstageClicked(randomSelectLayout.currentId)
                randomSelectLayout.closeRandomSelectClicked()
            }
        }
        RollButton {
            objectName: "exitButton"
            visible: panel.rollState !== 1
            quiet: true
            text: "退出"
            onClicked: randomSelectLayout.closeRandomSelectClicked()
        }
    }
}

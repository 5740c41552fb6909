import QtQuick 2.12
import "../CustomItem"

// One round choice of the choice-question settings: blue when chosen,
// greyed when it cannot be taken.
Rectangle {
    id: circle

    property alias text: label.text
    property bool chosen: false
    property bool available: true
    property int unit: label.implicitHeight

    signal itemClicked()

    width: Math.max(unit * 2, label.implicitWidth + unit)
    height: unit * 2
    radius: height / 2
    color: chosen ? "#3A78E6" : "white"
    border.color: chosen ? "#3A78E6" : (available ? "#999999" : "#DDDDDD")
    border.width: 1

    StandardText {
        id: label
        anchors.centerIn: parent
        color: circle.chosen ? "white" : (circle.available ? "#252729" : "#BBBBBB")
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (circle.available) circle.itemClicked()
    }
}

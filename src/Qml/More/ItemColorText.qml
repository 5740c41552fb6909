import QtQuick 2.12

// A colour swatch of the brush card: a circle of the entry's colour (given
// as "RRGGBBAA"), a grey border around white, a mark when chosen.
Item {
    id: swatch

    property int type: 0
    // "RRGGBBAA".
    property string color: "000000ff"
    property string name: ""
    property bool chosen: false
    property bool showName: false

    signal clicked()

    width: 30 + 2 * 4
    height: circle.height + 2 * 4 + (nameText.visible ? nameText.height : 0)

    Rectangle {
        id: circle
        x: 4
        y: 4
        width: 30
        height: width
        radius: width / 2
        // Qt reads "#AARRGGBB".
        color: "#" + swatch.color.slice(-2) + swatch.color.slice(0, 6)
        border.color: swatch.color.slice(0, 6).toLowerCase() === "ffffff" ? "#D2D2D2" : "transparent"
        border.width: 1

        Image {
            objectName: "chosenMark"
            anchors.fill: parent
            visible: swatch.chosen
            source: "../../res/live_menu/color_chooled.png"
            fillMode: Image.PreserveAspectFit
        }
    }

    Text {
        id: nameText
        anchors.top: circle.bottom
        anchors.horizontalCenter: circle.horizontalCenter
        visible: swatch.showName
        font.pointSize: 9
        text: swatch.name
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: swatch.clicked()
    }
}

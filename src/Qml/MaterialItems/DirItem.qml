import QtQuick 2.12

// One folder row of a folder view: its icon, its name and a tip line. A
// double click opens it.
Item {
    id: row

    property real unit: 12
    property string name
    property string icon

    signal opened()

    height: 4 * unit

    Image {
        id: picture
        x: unit
        width: 3 * unit
        height: width
        anchors.verticalCenter: parent.verticalCenter
        source: row.icon
        smooth: true
        mipmap: true
    }
    Column {
        anchors.left: picture.right
        anchors.leftMargin: unit
        anchors.right: parent.right
        anchors.rightMargin: unit
        anchors.verticalCenter: parent.verticalCenter
        spacing: unit / 4
        Text {
            width: parent.width
            text: row.name
            elide: Text.ElideRight
            font.family: "Microsoft YaHei"
            font.pixelSize: row.unit
            color: "#252729"
        }
        Text {
            text: "双击打开"
            font.family: "Microsoft YaHei"
            font.pixelSize: 0.85 * row.unit
            color: "#98A4AF"
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: "#EEF0F2"
    }
    MouseArea {
        anchors.fill: parent
        onDoubleClicked: row.opened()
    }
}

import QtQuick 2.12

// One material row of a folder view: the preview with the band "课件", the
// name and update time, and the select mark. A material that is not usable
// yet shows its state over the preview and cannot be chosen; one the course
// has already stays ticked. A click on a selectable row reports toggled.
Item {
    id: row

    property real unit: 12
    property string name
    property string updatedText
    property string previewUrl
    property string stateText
    property bool selectable: false
    property bool checked: false
    property bool inCourse: false

    signal toggled()

    height: 9 * unit

    Rectangle {
        id: preview
        x: unit
        width: 12 * unit
        height: 8 * unit
        anchors.verticalCenter: parent.verticalCenter
        color: "#F2F4F5"
        clip: true

        Image {
            anchors.fill: parent
            source: row.previewUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: Math.max(1, width)
            sourceSize.height: Math.max(1, height)
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1.6 * row.unit
            color: "#99000000"
            Text {
                anchors.centerIn: parent
                text: "课件"
                font.family: "Microsoft YaHei"
                font.pixelSize: 0.85 * row.unit
                color: "white"
            }
        }
        Rectangle {
            objectName: "stateCover"
            anchors.fill: parent
            visible: row.stateText !== ""
            color: "#B3FFFFFF"
            Text {
                anchors.centerIn: parent
                text: row.stateText
                font.family: "Microsoft YaHei"
                font.pixelSize: row.unit
                color: "#E5533A"
            }
        }
    }
    Column {
        anchors.left: preview.right
        anchors.leftMargin: unit
        anchors.right: mark.left
        anchors.rightMargin: unit
        anchors.verticalCenter: parent.verticalCenter
        spacing: unit / 2
        Text {
            width: parent.width
            text: row.name
            elide: Text.ElideRight
            font.family: "Microsoft YaHei"
            font.pixelSize: 1.1 * row.unit
            color: row.selectable || row.inCourse ? "#252729" : "#98A4AF"
        }
        Text {
            text: row.updatedText
            font.family: "Microsoft YaHei"
            font.pixelSize: 0.85 * row.unit
            color: "#98A4AF"
        }
    }
    Item {
        id: mark
        objectName: "selectMark"
        anchors.right: parent.right
        anchors.rightMargin: 1.5 * unit
        anchors.verticalCenter: parent.verticalCenter
        width: 1.6 * unit
        height: width
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            visible: !row.checked
            color: "transparent"
            border.color: row.selectable ? "#98A4AF" : "#DDE0E3"
            border.width: Math.max(1, row.unit / 8)
        }
        Image {
            anchors.fill: parent
            visible: row.checked
            source: row.inCourse ? "qrc:/res/choose_select_disable.png" : "qrc:/res/choose_select.png"
            smooth: true
            mipmap: true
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
        cursorShape: row.selectable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (row.selectable) row.toggled()
    }
}

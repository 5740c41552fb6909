import QtQuick 2.15

Rectangle {
    width: 640
    height: 480
    color: "#f4f6fa"
    Text {
        anchors.centerIn: parent
        text: "登录"
        font.pixelSize: 24
    }
}

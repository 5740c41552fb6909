import QtQuick 2.12
import QtGraphicalEffects 1.12

// CircleImage's picture where shader effects are drawn: clipped by an
// opacity mask.
Item {
    property string imageSource

    Image {
        id: picture
        anchors.fill: parent
        source: parent.imageSource
        fillMode: Image.PreserveAspectCrop
        smooth: true
        visible: false
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: width / 2
        color: "black"
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: picture
        maskSource: mask
    }
}

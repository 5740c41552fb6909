import QtQuick 2.12
import "../Util/PictureSource.js" as PictureSource

// The photo answer: the awaited student's photo, large, with "关闭",
// "贴到讲义区" and "旋转" below it. A view of "takePictureLayout", which
// holds the photo and its turns.
PopupPanelBase {
    id: panel

    readonly property var layout: typeof takePictureLayout !== "undefined" ? takePictureLayout : null
    readonly property real unit: typeof normalTextHeight !== "undefined" && normalTextHeight > 0
                                 ? normalTextHeight : 12
    property string studentName: ""
    property string imageSource: ""
    property real imageWidth: 0
    property real imageHeight: 0

    width: Math.min(parent ? parent.width * 0.6 : 0, unit * 60)
    height: Math.min(parent ? parent.height * 0.8 : 0, unit * 50)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0

    // A button of the bottom bar.
    component BarButton: Rectangle {
        id: barButton
        property string label
        property bool primary: false
        signal clicked()
        width: barText.implicitWidth + panel.unit * 2.5
        height: panel.unit * 2.6
        radius: height / 2
        color: primary ? "#3A78E6" : "#F0F2F5"
        Text {
            id: barText
            anchors.centerIn: parent
            text: barButton.label
            color: barButton.primary ? "white" : "#333333"
            font.pixelSize: panel.unit
        }
        MouseArea {
            anchors.fill: parent
            onClicked: barButton.clicked()
        }
    }

    Connections {
        target: panel.layout
        ignoreUnknownSignals: true
        function onShowTakePictureLayout_signal() {
            panel.imageSource = ""
            panel.visible = true
        }
        function onHideTakePictureLayout_signal() {
            panel.visible = false
            panel.imageSource = ""
        }
        function onUpdateStudentInfo(userID, userName) {
            panel.studentName = userName
        }
        function onUpdateTakePictureLayout(width, height, localFileAddr) {
            panel.imageWidth = width
            panel.imageHeight = height
            panel.imageSource = PictureSource.of(localFileAddr)
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: panel.unit / 2
        color: "white"
        border.width: 1
        border.color: "#E5E5E5"
        // The card takes its clicks: none reaches the board below.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }

        // The whole photo, as large as it fits above the buttons.
        Item {
            id: imageArea
            objectName: "takePictureImageArea"
            x: panel.unit
            y: panel.unit
            width: parent.width - 2 * panel.unit
            height: parent.height - bottomBar.height - 3 * panel.unit
            clip: true
            onWidthChanged: if (panel.layout) panel.layout.imageViewSizeChanged(width, height)
            onHeightChanged: if (panel.layout) panel.layout.imageViewSizeChanged(width, height)
            Component.onCompleted: if (panel.layout) panel.layout.imageViewSizeChanged(width, height)

            Image {
                id: photo
                objectName: "takePictureImage"
                anchors.fill: parent
                source: panel.imageSource
                cache: false
                // Decoded on the image thread at the size shown, never
                // larger than 2048 a side (the picture limit's).
                asynchronous: true
                sourceSize.width: Math.max(1, Math.min(width, 2048))
                sourceSize.height: Math.max(1, Math.min(height, 2048))
                fillMode: Image.PreserveAspectFit
                onStatusChanged: if (status === Image.Error && panel.layout) panel.layout.pictureNotShown()
            }
            Text {
                objectName: "takePictureWaitingText"
                anchors.centerIn: parent
                visible: panel.imageSource === ""
                text: "等待" + panel.studentName + "的作业图片。。。"
                color: "#666666"
                font.pixelSize: panel.unit * 1.2
            }
        }

        Row {
            id: bottomBar
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: panel.unit
            height: panel.unit * 2.6
            spacing: panel.unit * 1.5

            BarButton {
                objectName: "takePictureCancel"
                label: "关闭"
                onClicked: panel.layout.onCancel()
            }
            BarButton {
                objectName: "takePictureComplete"
                label: "贴到讲义区"
                primary: true
                onClicked: panel.layout.onComplete()
            }
            BarButton {
                objectName: "takePictureRotate"
                label: "⟲ 旋转"
                onClicked: panel.layout.onRotate()
            }
        }
    }
}

import QtQuick 2.12

// The animation's floating control: previous step, next step and loop.
// Draggable inside its parent (the board area).
Rectangle {
    id: pptControl

    readonly property var control: typeof pptPlayerLayout !== "undefined" && pptPlayerLayout
                                   ? pptPlayerLayout.animation : null
    readonly property real unit: height / 3
    // The step buttons are off while the animation plays.
    readonly property bool stepEnabled: control ? control.stepEnabled : true

    width: unit * 10
    height: unit * 3
    radius: unit / 2
    color: "#E6333333"

    MouseArea {
        anchors.fill: parent
        drag.target: pptControl
        drag.minimumX: 0
        drag.minimumY: 0
        drag.maximumX: pptControl.parent ? pptControl.parent.width - pptControl.width : 0
        drag.maximumY: pptControl.parent ? pptControl.parent.height - pptControl.height : 0
    }

    Text {
        id: title
        x: pptControl.unit / 2
        height: pptControl.unit
        verticalAlignment: Text.AlignVCenter
        color: "white"
        font.pixelSize: pptControl.unit * 0.6
        text: "动画控制器"
    }

    component StepButton: Rectangle {
        id: button
        property string label
        property bool active: true
        signal clicked()
        width: pptControl.unit * 2.8
        height: pptControl.unit * 1.5
        radius: height / 4
        color: active ? "#ff6321" : "#777777"
        opacity: active ? 1 : 0.6
        Text {
            anchors.centerIn: parent
            color: "white"
            font.pixelSize: parent.height * 0.5
            text: button.label
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.clicked()
        }
    }

    Row {
        x: pptControl.unit / 2
        y: pptControl.unit * 1.2
        spacing: pptControl.unit / 3

        StepButton {
            objectName: "pptPreviousButton"
            label: "上一步"
            active: pptControl.stepEnabled
            onClicked: if (pptControl.control) pptControl.control.moveToLastAnimation()
        }
        StepButton {
            objectName: "pptNextButton"
            label: "下一步"
            active: pptControl.stepEnabled
            onClicked: if (pptControl.control) pptControl.control.moveToNextAnimation()
        }
        StepButton {
            objectName: "pptLoopButton"
            label: pptControl.control && pptControl.control.looping ? "停止" : "循环"
            active: pptControl.control && (pptControl.control.looping || pptControl.control.loopEnabled)
            onClicked: if (pptControl.control) pptControl.control.toggleLooping()
        }
    }
}

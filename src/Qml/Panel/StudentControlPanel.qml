import QtQuick 2.12
import com.morvane.veltro.controls 1.0
import "../CustomItem"

// A student's card: who he is, how his connection does, and the teacher's
// controls for him (seat, microphone, video, writing, photo, message,
// award). It follows studentControl's data; every control goes back to
// studentControl. An offline student only gets a line and "×".
Rectangle {
    id: panel
    objectName: "studentControlPanel"

    property var student: ({})
    readonly property bool online: student.isOnline === true
    readonly property real unit: nameText.height
    readonly property bool busyElsewhere: student.mInBackground !== undefined && student.mInBackground !== "0"

    width: unit * 24
    height: online ? onlineContent.y + onlineContent.height + unit : offlineText.y + offlineText.height + unit
    color: "white"

    onWidthChanged: studentControl.contentSizeChange(width, height)
    onHeightChanged: studentControl.contentSizeChange(width, height)
    Component.onCompleted: studentControl.contentSizeChange(width, height)

    // An icon and the line beside it; the line is found by `textName`.
    component StatusLine: Row {
        property alias image: statusIcon.source
        property alias textName: statusText.objectName
        property alias text: statusText.text
        spacing: panel.unit / 2
        Image {
            id: statusIcon
            width: panel.unit * 1.4
            height: width
            sourceSize.width: width * 2
        }
        StandardText {
            id: statusText
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Connections {
        target: studentControl
        function onUpdateStudentData_signal(jsonUser) {
            panel.student = jsonUser
            voiceToggle.state = jsonUser.isVoiceMuted ? "left" : "right"
            videoToggle.state = jsonUser.isVideoMuted ? "left" : "right"
            writingToggle.state = jsonUser.isWritingEnabled ? "right" : "left"
        }
    }

    StandardText {
        id: nameText
        objectName: "studentName"
        x: height
        y: height
        // A long name ends with "…" and his number before the phone number
        // and the edge.
        font.pointSize: 14
        text: StudentName.fit(panel.student.studentName || "", panel.student.studentId, font,
                              panel.width - 2 * x - (phoneText.visible ? phoneText.implicitWidth + height / 2 : 0))
    }
    StandardText {
        id: phoneText
        objectName: "studentPhone"
        visible: panel.online
        anchors.left: nameText.right
        anchors.leftMargin: nameText.height / 2
        anchors.baseline: nameText.baseline
        color: "#999999"
        text: panel.student.phoneNumber || ""
    }

    StandardText {
        id: offlineText
        objectName: "studentState"
        visible: !panel.online
        x: nameText.x
        y: nameText.y + panel.unit * 2
        width: panel.width - 2 * x
        wrapMode: Text.Wrap
        color: "#999999"
        text: (panel.student.studentName || "")
              + "还没有上线。\n上线后，您可以点击她/他的头像，做静音，禁止视频，请同学写板书，拍照等操作。也可以拖动头像请同学上讲台发言。"
    }

    Column {
        id: onlineContent
        visible: panel.online
        x: nameText.x
        y: nameText.y + panel.unit * 1.8
        width: panel.width - 2 * x
        spacing: panel.unit * 0.8

        StandardText {
            objectName: "versionText"
            color: panel.student.versionNeedsUpdate ? "#E64340" : "#999999"
            text: panel.student.versionNeedsUpdate ? "当前不是最新版本" : "当前已是最新版本"
        }
        StandardText {
            objectName: "balanceText"
            color: "#666666"
            text: "可用时长" + Math.floor((panel.student.studentBalance || 0) / 60) + "分钟"
        }
        Row {
            objectName: "counters"
            spacing: panel.unit
            StandardText { text: "举手次数:" + (panel.student.numberOfHandRaised || 0) + "次" }
            StandardText { text: "上讲台次数:" + (panel.student.numberOfHandPicked || 0) + "次" }
            StandardText { text: "奖励次数:" + (panel.student.numberOfGold || 0) + "次" }
        }

        // How his connection, sound and picture come through.
        Column {
            spacing: panel.unit * 0.4
            StatusLine {
                image: panel.student.networkImagePath || ""
                textName: "networkStatus"
                text: panel.student.networkLevelStr || "网络未知"
            }
            StatusLine {
                image: panel.student.audioImagePath || ""
                textName: "audioStatus"
                text: panel.student.audioLevelStr || "音频状态未知"
            }
            StatusLine {
                image: panel.student.videoImagePath || ""
                textName: "videoStatus"
                text: panel.student.videoLevelStr || "视频状态未知"
            }
        }
        Item {
            width: onlineContent.width
            height: controls.height

            Column {
                id: controls
                width: parent.width
                spacing: panel.unit * 0.8

                // Where he sits.
                Flow {
                    width: parent.width
                    spacing: panel.unit / 2
                    CustomTextButton {
                        objectName: "toListenArea"
                        visible: panel.student.isOnVideoRoom === true || panel.student.isInBlackRoom === true
                                 || panel.student.isOnStage === true
                        text: "回到听课区"
                        borderColor: "#C0C0C0"
                        onItemClicked: studentControl.goToListenArea()
                    }
                    CustomTextButton {
                        objectName: "toInteractiveArea"
                        visible: panel.student.isOnVideoRoom !== true || panel.student.isInBlackRoom === true
                                 || panel.student.isOnStage === true
                        text: "移至互动区"
                        borderColor: "#C0C0C0"
                        onItemClicked: studentControl.goToInteractiveArea()
                    }
                    CustomTextButton {
                        objectName: "toStage"
                        visible: panel.student.isOnStage !== true
                        text: "上讲台"
                        borderColor: "#C0C0C0"
                        onItemClicked: studentControl.goToStage()
                    }
                    CustomTextButton {
                        objectName: "toBlackRoom"
                        visible: panel.student.isInBlackRoom !== true || panel.student.isOnStage === true
                        text: "关进黑屋"
                        borderColor: "#C0C0C0"
                        onItemClicked: studentControl.goToBlackRoom()
                    }
                }

                // Left is off, right is on.
                Row {
                    spacing: panel.unit / 2
                    StandardText { anchors.verticalCenter: parent.verticalCenter; text: "话筒" }
                    ToggleButton {
                        id: voiceToggle
                        objectName: "voiceSwitch"
                        onToggleLeft: studentControl.voiceSwitch(false)
                        onToggleRight: studentControl.voiceSwitch(true)
                    }
                    Item { width: panel.unit; height: 1 }
                    StandardText { anchors.verticalCenter: parent.verticalCenter; text: "视频" }
                    ToggleButton {
                        id: videoToggle
                        objectName: "videoSwitch"
                        onToggleLeft: studentControl.videoSwitch(false)
                        onToggleRight: {
                            studentControl.videoSwitch(true)
                            // Speed and image-video classes carry no student video.
                            if (panel.student.priceType !== undefined && panel.student.priceType !== 0)
                                videoToggle.state = "left"
                        }
                    }
                    Item { width: panel.unit; height: 1 }
                    StandardText { anchors.verticalCenter: parent.verticalCenter; text: "写板书" }
                    ToggleButton {
                        id: writingToggle
                        objectName: "writingSwitch"
                        onToggleLeft: studentControl.writingSwitch(false)
                        onToggleRight: studentControl.writingSwitch(true)
                    }
                }

                Row {
                    spacing: panel.unit / 2
                    CustomTextButton {
                        objectName: "takePhoto"
                        text: "学生拍照"
                        borderColor: "#C0C0C0"
                        onItemClicked: studentControl.takePhoto()
                    }
                    CustomTextButton {
                        objectName: "privateMessage"
                        text: "私信"
                        borderColor: "#C0C0C0"
                        onItemClicked: studentControl.privateMessage()
                    }
                    CustomTextButton {
                        objectName: "award"
                        text: "奖励"
                        borderColor: "#C0C0C0"
                        onItemClicked: {
                            studentControl.award()
                            studentControl.showAward(Number(panel.student.studentId), panel.student.studentName)
                        }
                    }
                }
            }

            // While he takes a picture or uses another app nothing reaches him.
            Rectangle {
                objectName: "backgroundShade"
                anchors.fill: controls
                visible: panel.busyElsewhere
                color: "#E6FFFFFF"
                StandardText {
                    anchors.centerIn: parent
                    width: parent.width
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: "#666666"
                    text: "学生正在拍照或使用其他应用，暂时无法操作"
                }
                MouseArea {
                    anchors.fill: parent
                }
            }
        }
    }

    StandardText {
        objectName: "closeButton"
        anchors.right: parent.right
        anchors.rightMargin: nameText.height / 2
        anchors.top: parent.top
        font.pointSize: 16
        color: "#666666"
        text: "×"
        MouseArea {
            anchors.fill: parent
            anchors.margins: -parent.height / 4
            cursorShape: Qt.PointingHandCursor
            onClicked: studentControl.dismiss()
        }
    }
}

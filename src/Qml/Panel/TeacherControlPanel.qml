import QtQuick 2.12
import "../CustomItem"
import "../Util/PictureSource.js" as PictureSource

// The teacher's own controls, opened by her icon: stage, microphone, beauty,
// mirror, the next camera, what the students see of her (camera or a head
// image) and the camera's filter. A translucent layer over the page; a click
// on it outside the card hides everything. Every choice goes to
// teacherControl.
PopupPanelBase {
    id: teacherPanel
    objectName: "teacherControlPanel"

    // Set by the panel layer: the student list's right edge and the top
    // menu's bottom, which the card keeps clear of.
    property real userListRight: 0
    property real topMenuBottom: 0

    readonly property var source: typeof teacherControl !== "undefined" ? teacherControl : null
    readonly property real unit: title.height

    // Where the teacher clicked her icon.
    property real anchorY: 0
    property int priceType: 0
    property int cameraCount: 0
    // 0 camera, 1 male, 2 female, 3 own, -1 none.
    property int selectedHead: -1
    property int selectedFilter: 0
    property string ownHead: ""
    // When the camera button last acted; clicks within a second are ignored.
    property double lastCameraSwitchMs: 0

    readonly property bool speedMode: priceType === 1

    anchors.fill: parent

    function open(posX, posY, json) {
        anchorY = posY
        priceType = json.priceType || 0
        cameraCount = json.cameraCount || 0
        if (json.camera_on === 1 && priceType !== 1)
            selectedHead = 0
        else if (json.isMenSelected)
            selectedHead = 1
        else if (json.isWomenSelected)
            selectedHead = 2
        else if (json.isMyselfSelected)
            selectedHead = 3
        else
            selectedHead = -1
        selectedFilter = json.profile_filter || 0
        ownHead = json.user_uploaded_live_profile || ""
        visible = true
    }

    function switchCamera() {
        var now = Date.now()
        if (now - lastCameraSwitchMs < 1000)
            return
        lastCameraSwitchMs = now
        source.changeCamera()
    }

    Connections {
        target: teacherPanel.source
        function onShowTeacherControlPanel_signal(posX, posY, liveConfigEntity) {
            teacherPanel.open(posX, posY, liveConfigEntity)
        }
        function onSetOnstageSwitchChecked_signal(isChecked) { stageToggle.state = isChecked ? "right" : "left" }
        function onSetVoiceSwitchChecked_signal(isChecked) { voiceToggle.state = isChecked ? "left" : "right" }
    }

    Rectangle {
        objectName: "teacherControlLayer"
        anchors.fill: parent
        color: "#20000000"
        MouseArea {
            anchors.fill: parent
            onClicked: teacherPanel.visible = false
        }
    }

    Rectangle {
        id: card
        objectName: "teacherControlCard"
        // Beside the list whatever the click's x; at the click when it lies
        // below the menu and the card fits there, else just below the menu.
        x: teacherPanel.userListRight
        y: teacherPanel.anchorY > teacherPanel.topMenuBottom
           && teacherPanel.anchorY + height <= teacherPanel.height ? teacherPanel.anchorY : teacherPanel.topMenuBottom
        width: teacherPanel.unit * 26
        height: content.y + content.height + teacherPanel.unit
        radius: teacherPanel.unit / 3
        color: "white"
        // Clicks inside the card stay there.
        MouseArea { anchors.fill: parent }

        StandardText {
            id: title
            x: height
            y: height
            font.pointSize: 12
            text: "语音头像设置"
        }

        Column {
            id: content
            x: title.x
            y: title.y + title.height * 2
            width: card.width - 2 * x
            spacing: teacherPanel.unit * 0.8

            Row {
                spacing: teacherPanel.unit / 2
                StandardText { anchors.verticalCenter: parent.verticalCenter; text: "上讲台" }
                ToggleButton {
                    id: stageToggle
                    objectName: "stageSwitch"
                    onToggleLeft: { teacherPanel.source.onstageSwitch(false); teacherPanel.visible = false }
                    onToggleRight: { teacherPanel.source.onstageSwitch(true); teacherPanel.visible = false }
                }
                Item { width: teacherPanel.unit; height: 1 }
                StandardText { anchors.verticalCenter: parent.verticalCenter; text: "话筒" }
                ToggleButton {
                    id: voiceToggle
                    objectName: "voiceSwitch"
                    onToggleLeft: teacherPanel.source.voiceSwitch(false)
                    onToggleRight: teacherPanel.source.voiceSwitch(true)
                }
            }
            Row {
                spacing: teacherPanel.unit / 2
                StandardText { anchors.verticalCenter: parent.verticalCenter; text: "美颜" }
                ToggleButton {
                    objectName: "beautySwitch"
                    state: "right"
                    onToggleLeft: teacherPanel.source.switchBeauty(false)
                    onToggleRight: teacherPanel.source.switchBeauty(true)
                }
                Item { width: teacherPanel.unit; height: 1 }
                StandardText { anchors.verticalCenter: parent.verticalCenter; text: "镜像" }
                ToggleButton {
                    objectName: "mirrorSwitch"
                    state: "right"
                    onToggleLeft: teacherPanel.source.switchMirror(false)
                    onToggleRight: teacherPanel.source.switchMirror(true)
                }
            }
            CustomTextButton {
                objectName: "cameraButton"
                visible: teacherPanel.cameraCount > 1 && teacherPanel.priceType === 0
                text: teacherPanel.cameraCount > 2 ? "轮换摄像头" : "切换摄像头"
                borderColor: "#3A78E6"
                textColor: "#3A78E6"
                onItemClicked: teacherPanel.switchCamera()
            }

            StandardText {
                objectName: "headTitle"
                text: "直播时头像显示设置" + (teacherPanel.speedMode ? "(极速模式下，无法使用摄像头)" : "")
            }
            Row {
                spacing: teacherPanel.unit
                VideoFilterItem {
                    objectName: "headCamera"
                    text: teacherPanel.cameraCount === 0 ? "无摄像头" : "摄像头"
                    source: "qrc:/res/live_menu/camera.png"
                    hasBorder: true
                    selected: teacherPanel.selectedHead === 0
                    onItemClicked: {
                        if (teacherPanel.selectedHead === 0 || teacherPanel.cameraCount <= 0)
                            return
                        // In speed mode the refusal comes back from the class.
                        if (!teacherPanel.speedMode)
                            teacherPanel.selectedHead = 0
                        teacherPanel.source.headClick(0)
                    }
                }
                VideoFilterItem {
                    objectName: "headMale"
                    text: "头像（男）"
                    source: "qrc:/res/icon_men.png"
                    hasBorder: true
                    selected: teacherPanel.selectedHead === 1
                    onItemClicked: { teacherPanel.selectedHead = 1; teacherPanel.source.headClick(1) }
                }
                VideoFilterItem {
                    objectName: "headFemale"
                    text: "头像（女）"
                    source: "qrc:/res/icon_women.png"
                    hasBorder: true
                    selected: teacherPanel.selectedHead === 2
                    onItemClicked: { teacherPanel.selectedHead = 2; teacherPanel.source.headClick(2) }
                }
                // Offered once she has a head picture of her own: until then
                // it would be an empty box that does nothing.
                VideoFilterItem {
                    objectName: "headOwn"
                    visible: teacherPanel.ownHead !== ""
                    text: "我的头像"
                    source: teacherPanel.ownHead
                    fallback: PictureSource.noHead
                    hasBorder: true
                    selected: teacherPanel.selectedHead === 3
                    onItemClicked: {
                        if (teacherPanel.ownHead === "")
                            return
                        teacherPanel.selectedHead = 3
                        teacherPanel.source.headClick(3)
                    }
                }
                VideoFilterItem {
                    objectName: "headUpload"
                    text: "头像上传"
                    source: "qrc:/res/live_menu/take_photo.png"
                    hasBorder: true
                    onItemClicked: { teacherPanel.visible = false; teacherPanel.source.headClick(4) }
                }
            }

            StandardText {
                objectName: "filterTitle"
                visible: teacherPanel.selectedHead === 0
                text: "滤镜效果"
            }
            Row {
                objectName: "filterRow"
                visible: teacherPanel.selectedHead === 0
                spacing: teacherPanel.unit
                Repeater {
                    model: [
                        { name: "原画", filter: 0, image: "normal" },
                        { name: "清凉", filter: 1, image: "cool" },
                        { name: "亚灰", filter: 9, image: "subash" },
                        { name: "悸动", filter: 4, image: "inciting" },
                        { name: "清晨", filter: 6, image: "morning" }
                    ]
                    VideoFilterItem {
                        objectName: "filter" + modelData.filter
                        text: modelData.name
                        source: "qrc:/res/live_class_filter_" + modelData.image + ".png"
                        selected: teacherPanel.selectedFilter === modelData.filter
                        onItemClicked: {
                            teacherPanel.selectedFilter = modelData.filter
                            teacherPanel.source.filterClick(modelData.filter)
                        }
                    }
                }
            }
        }
    }
}

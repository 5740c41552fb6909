import QtQuick 2.12

// The award shown over the board when the teacher gives a student a
// rocket: a light veil over the draw area with the award card in its
// middle, fading out over three seconds. A second award restarts the fade
// with the new name.
Rectangle {
    id: awardPanel

    // The page's size unit: the height of one line of small text.
    property real textHeight: 12
    // Seconds the award has still to show.
    property real remaining: 0
    readonly property real showSeconds: 3

    anchors.fill: parent
    visible: false
    color: "#20000000"

    Rectangle {
        objectName: "awardCard"
        width: 20 * awardPanel.textHeight
        height: width
        anchors.centerIn: parent
        color: "white"

        Image {
            anchors.fill: parent
            source: "qrc:/res/live_menu/award_bg.png"
        }

        Text {
            id: awardText
            objectName: "awardText"
            x: 2 * awardPanel.textHeight
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6 * awardPanel.textHeight
            color: "white"
            font.pointSize: 12
            text: "恭喜同学\n    获得火箭奖励一枚"
        }
    }

    Timer {
        id: fadeTick
        objectName: "awardFadeTick"
        interval: 100
        repeat: true
        onTriggered: {
            awardPanel.remaining -= 0.1
            if (awardPanel.remaining <= 0.0001) {
                awardPanel.remaining = 0
                awardPanel.visible = false
                stop()
                return
            }
            awardPanel.opacity = awardPanel.remaining / awardPanel.showSeconds
        }
    }

    Connections {
        target: videoWindow

        function onShowAward_signal(userID, userName) {
            awardText.text = "恭喜" + userName + "\n    获得火箭奖励一枚"
            awardPanel.remaining = awardPanel.showSeconds
            awardPanel.opacity = 1
            awardPanel.visible = true
            fadeTick.restart()
        }
    }
}

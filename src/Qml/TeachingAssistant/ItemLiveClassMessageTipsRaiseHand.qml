import QtQuick 2.12

// A raised hand: "查看" opens the student's popover, the way a click on his
// place in the student list does. Once his hand is down it says he raised it.
ItemLiveClassMessageTips {
    property bool lowered: false

    icon: "/res/live_menu/raise_hand_icon.png"
    action: lowered ? "举过手" : "正在举手"
    actionColor: "#ff6321"
    onViewClicked: userListInterface.studentIconClicked(null, Number(userID))
}

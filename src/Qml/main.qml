import QtQuick 2.12
import "qrc:/Qml/CustomItem"

// The main window's pages: the left bar and the course page, and over them
// the sign-in page, the loading overlay and the download blocker. What they
// show comes from theMainWindow; this file only places and switches them.
Rectangle {
    id: root

    // Sizes are multiples of the width of "课" at 9 pt.
    readonly property real unit: unitMetrics.advanceWidth("课")
    property var mainUser: ({})
    readonly property bool upgradeOffered: theMainWindow.versions.offered

    width: 1000
    height: 600
    color: "#F4F7FC"

    FontMetrics {
        id: unitMetrics
        font.family: "SimSun"
        font.pointSize: 9
    }

    // The pages the sign-in window does not show are made the first time
    // they are needed and kept from then on: the first frame waits for none
    // of them. What they show is kept in theMainWindow, not in them.
    function page(loader) {
        loader.active = true
        return loader.item
    }

    function toggleMenu() {
        var menu = page(menuLoader)
        menu.visible = !menu.visible
    }

    function openRoleChange() {
        page(roleSelectLoader).openForChange()
    }

    function showLoading(text) {
        loadingItem.loadingTextStr = text
        loadingItem.visible = true
    }

    Rectangle {
        id: leftBar
        objectName: "leftBar"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 10 * root.unit
        color: "#3A78E6"

        Column {
            anchors.top: parent.top
            anchors.topMargin: 3 * root.unit
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 2 * root.unit
            spacing: root.unit

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 5.5 * root.unit
                height: width
                radius: width / 2
                color: "#FFFFFF"

                CircleImage {
                    id: avatar
                    objectName: "avatar"
                    anchors.centerIn: parent
                    width: parent.width - 4
                    height: width
                    img_src: "qrc:/res/defaultUser.png"
                }
            }

            StandardText {
                id: userName
                objectName: "userName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: "未登录"
                color: "#FFFFFF"
                font.pointSize: 11
                font.bold: true
            }

            // "organisation: roles" on one line when it fits; else the
            // organisation (elided) on the first line and the roles on the
            // second, so that a long name never pushes the roles out and no
            // word is broken.
            Column {
                id: orgLine
                objectName: "orgLine"
                property string orgName: ""
                property string roleName: ""
                readonly property string text: orgName === "" ? "" : orgName + ": " + roleName
                readonly property bool oneLine: orgMetrics.advanceWidth <= width

                width: parent.width

                TextMetrics {
                    id: orgMetrics
                    font: orgNameLine.font
                    text: orgLine.text
                }

                StandardText {
                    id: orgNameLine
                    objectName: "orgNameLine"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: orgLine.oneLine ? orgLine.text : orgLine.orgName + ":"
                    color: "#D8E4FA"
                    font.pointSize: 9
                }

                StandardText {
                    objectName: "roleLine"
                    width: parent.width
                    visible: !orgLine.oneLine
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: orgLine.roleName
                    color: "#D8E4FA"
                    font: orgNameLine.font
                }
            }
        }

        Item {
            id: moreEntry
            objectName: "moreEntry"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 2 * root.unit
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width
            height: moreColumn.height

            Column {
                id: moreColumn
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: root.unit / 3

                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 2 * root.unit
                    height: width
                    source: "qrc:/res/live_menu/menu_nav.png"
                    // Under the sign-in window at first: its first frame
                    // does not wait for it.
                    asynchronous: true
                    smooth: true
                    mipmap: true

                    Rectangle {
                        objectName: "upgradeDot"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.rightMargin: -width / 2
                        width: root.unit / 2
                        height: width
                        radius: width / 2
                        color: "#F9524B"
                        visible: root.upgradeOffered
                    }
                }

                StandardText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "更多"
                    color: "#FFFFFF"
                    font.pointSize: 9
                }
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.toggleMenu()
            }
        }
    }

    // Under the sign-in page until a sign-in succeeds, and made then: from
    // its file, so that the first frame loads neither its code nor that of
    // the types it uses.
    Loader {
        id: coursePageLoader
        anchors.left: leftBar.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        active: false
        source: "CoursePage.qml"
        onLoaded: {
            item.objectName = "coursePage"
            item.unit = Qt.binding(function() { return root.unit })
            item.loadingRequested.connect(root.showLoading)
        }
    }

    // Overlays, bottom to top: menu, sign-in, loading, about, upgrade,
    // settings, organisation choice, download blocker. Those made on demand
    // come from their files, bound and connected here once made.
    Loader {
        id: menuLoader
        anchors.fill: parent
        active: false
        source: "MenuPanel.qml"
        onLoaded: {
            item.objectName = "menuPanel"
            item.visible = false
            item.unit = Qt.binding(function() { return root.unit })
            item.barWidth = Qt.binding(function() { return leftBar.width })
            item.upgradeOffered = Qt.binding(function() { return root.upgradeOffered })
            item.settingsRequested.connect(function() { root.page(settingLoader).visible = true })
            item.roleChangeRequested.connect(root.openRoleChange)
            item.aboutRequested.connect(function() { root.page(aboutLoader).visible = true })
            item.upgradeRequested.connect(function() { root.page(upgradeLoader).visible = true })
            item.logoutRequested.connect(function() {
                theMainWindow.logout()
                if (coursePageLoader.item)
                    coursePageLoader.item.cleanCourses()
            })
        }
    }

    LoginWindow {
        id: loginItem
        objectName: "loginItem"
        anchors.fill: parent
        unit: root.unit
        onLoginStarted: root.showLoading("登录中...")
    }

    LoadingPage {
        id: loadingItem
        objectName: "loadingItem"
    }

    Loader {
        id: aboutLoader
        anchors.fill: parent
        active: false
        source: "AboutWindows.qml"
        onLoaded: {
            item.objectName = "aboutItem"
            item.visible = false
            item.unit = Qt.binding(function() { return root.unit })
        }
    }

    Loader {
        id: upgradeLoader
        anchors.fill: parent
        active: false
        source: "UpgradeWindows.qml"
        onLoaded: {
            item.objectName = "upgradeItem"
            item.visible = false
            item.unit = Qt.binding(function() { return root.unit })
        }
    }

    Loader {
        id: settingLoader
        anchors.fill: parent
        active: false
        source: "SettingPanel.qml"
        onLoaded: {
            item.objectName = "settingPanel"
            item.visible = false
            item.unit = Qt.binding(function() { return root.unit })
            item.mainUser = Qt.binding(function() { return root.mainUser })
        }
    }

    Loader {
        id: roleSelectLoader
        anchors.fill: parent
        active: false
        source: "RoleSelect.qml"
        onLoaded: {
            item.objectName = "roleSelectItem"
            item.unit = Qt.binding(function() { return root.unit })
            item.loadingRequested.connect(root.showLoading)
        }
    }

    Rectangle {
        id: downloadBlocker
        objectName: "downloadBlocker"
        anchors.fill: parent
        color: "#20000000"
        visible: false

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: wheel.accepted = true
        }
    }

    Connections {
        target: theMainWindow

        function onLoginSuccess_signal(mainUser) {
            root.mainUser = mainUser
            root.page(coursePageLoader)
            loginItem.visible = false
            loadingItem.visible = false
            var image = mainUser.imageServerPath
            avatar.img_src = image ? image : "qrc:/res/defaultUser.png"
            userName.text = mainUser.userName ? mainUser.userName : ""
        }
        function onLoginFailure_signal() {
            loadingItem.visible = false
        }
        function onGoToLoginWindow_signal() {
            loginItem.init()
            avatar.img_src = "qrc:/res/defaultUser.png"
            userName.text = "未登录"
            orgLine.orgName = ""
        }
        function onNeedRegister_signal() {
            loginItem.needRegister = true
        }
        function onInitOrgRoleName_signal(orgName, roleName) {
            orgLine.orgName = orgName
            orgLine.roleName = roleName
        }
        function onUpdateLoadingState_signal(showLoading, loadingText) {
            loadingItem.loadingTextStr = loadingText
            loadingItem.visible = showLoading
        }
        function onUndergoingCourseListUpdated_signal(ja) {
            root.page(coursePageLoader).setUndergoingCourses(ja)
            loadingItem.visible = false
        }
        function onFinisedCourseListUpdated_signal(ja) {
            root.page(coursePageLoader).setFinishedCourses(ja)
        }
        // The first choice covers the window until the teacher chooses.
        function onInitOrgs_signal(orgs, curOrgID, individual) {
            if (curOrgID < 0)
                root.page(roleSelectLoader)
        }
        function onUpgradeDownloading_signal(isDownloading) {
            downloadBlocker.visible = isDownloading
        }
    }
}

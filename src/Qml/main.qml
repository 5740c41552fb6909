import QtQuick 2.12

// The main window's pages: the left bar and the course page, and over them
// the sign-in page, the loading overlay and the download blocker. What they
// show comes from theMainWindow, or is kept here for the pages made later;
// this file only places and switches them.
Rectangle {
    id: root

    // Sizes are multiples of the width of "课" at 9 pt.
    readonly property real unit: unitMetrics.advanceWidth("课")
    property var mainUser: ({})
    readonly property bool upgradeOffered: theMainWindow.versions.offered
    // What the left bar shows.
    property string userName: "未登录"
    property string avatarSource: ""
    property string orgName: ""
    property string roleName: ""

    width: 1000
    height: 600
    color: "#F4F7FC"

    FontMetrics {
        id: unitMetrics
        font.family: interfaceFamily
        font.pointSize: 9
    }

    // The pages the sign-in window does not show are made the first time
    // they are needed and kept from then on: the first frame waits for none
    // of them. What they show is kept in theMainWindow or here, not in them.
    function page(loader) {
        loader.active = true
        return loader.item
    }

    // Binds each named property of a page made on demand to the one of the
    // same name here.
    function follow(item, names) {
        names.forEach(function(name) {
            item[name] = Qt.binding(function() { return root[name] })
        })
    }

    function toggleMenu() {
        var menu = page(menuLoader)
        menu.visible = !menu.visible
    }

    function openRoleChange() {
        page(roleSelectLoader).openForChange()
    }

    function showLoading(text) {
        var loading = page(loadingLoader)
        loading.loadingTextStr = text
        loading.visible = true
    }

    function hideLoading() {
        if (loadingLoader.item)
            loadingLoader.item.visible = false
    }

    // Under the sign-in page at first, and made once the window has shown
    // its first frame, from its file: that frame waits for none of it.
    Loader {
        id: leftBarLoader
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 10 * root.unit
        active: false
        source: "LeftBar.qml"
        onLoaded: {
            item.objectName = "leftBar"
            root.follow(item, ["unit", "userName", "avatarSource", "orgName", "roleName", "upgradeOffered"])
            item.moreRequested.connect(root.toggleMenu)
        }
    }

    // Under the sign-in page until a sign-in succeeds, and made then: from
    // its file, so that the first frame loads neither its code nor that of
    // the types it uses.
    Loader {
        id: coursePageLoader
        anchors.left: leftBarLoader.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        active: false
        source: "CoursePage.qml"
        onLoaded: {
            item.objectName = "coursePage"
            root.follow(item, ["unit"])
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
            root.follow(item, ["unit", "upgradeOffered"])
            item.barWidth = Qt.binding(function() { return leftBarLoader.width })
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

    Loader {
        id: loadingLoader
        anchors.fill: parent
        active: false
        source: "CustomItem/LoadingPage.qml"
        onLoaded: item.objectName = "loadingItem"
    }

    Loader {
        id: aboutLoader
        anchors.fill: parent
        active: false
        source: "AboutWindows.qml"
        onLoaded: {
            item.objectName = "aboutItem"
            item.visible = false
            root.follow(item, ["unit"])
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
            root.follow(item, ["unit"])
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
            root.follow(item, ["unit", "mainUser"])
        }
    }

    Loader {
        id: roleSelectLoader
        anchors.fill: parent
        active: false
        source: "RoleSelect.qml"
        onLoaded: {
            item.objectName = "roleSelectItem"
            root.follow(item, ["unit"])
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
            root.hideLoading()
            root.avatarSource = mainUser.imageServerPath || ""
            root.userName = mainUser.userName ? mainUser.userName : ""
        }
        function onLoginFailure_signal() {
            root.hideLoading()
        }
        function onGoToLoginWindow_signal() {
            loginItem.init()
            root.avatarSource = ""
            root.userName = "未登录"
            root.orgName = ""
        }
        function onNeedRegister_signal() {
            loginItem.needRegister = true
        }
        function onInitOrgRoleName_signal(orgName, roleName) {
            root.orgName = orgName
            root.roleName = roleName
        }
        function onFirstFrameShown() {
            root.page(leftBarLoader)
        }
        function onUpdateLoadingState_signal(showLoading, loadingText) {
            if (showLoading)
                root.showLoading(loadingText)
            else
                root.hideLoading()
        }
        function onUndergoingCourseListUpdated_signal(ja) {
            root.page(coursePageLoader).setUndergoingCourses(ja)
            root.hideLoading()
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

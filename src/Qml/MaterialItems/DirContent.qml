import QtQuick 2.12
import "../CustomItem"

// One folder view of the material chooser over its folder model (folder): the
// title with back, forward and close, the type menu, the folder's rows with
// the footer that loads the next page, and the bar with cancel and finish.
// What it shows and every choice belong to the folder model and the chooser.
Rectangle {
    id: view
    objectName: "dirContent"

    property var folder: null
    property var chooser: null
    property real unit: 12

    color: "white"

    // Covers the views below, so a click never reaches them.
    MouseArea {
        anchors.fill: parent
        onWheel: wheel.accepted = true
    }

    Item {
        id: titleBar
        width: parent.width
        height: 3.5 * view.unit

        Text {
            id: title
            objectName: "folderTitle"
            anchors.left: parent.left
            anchors.leftMargin: 1.5 * view.unit
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width / 2)
            elide: Text.ElideRight
            text: view.folder ? view.folder.title : ""
            font.family: "Microsoft YaHei"
            font.pixelSize: 1.2 * view.unit
            font.bold: true
            color: "#252729"
        }
        ForwardBackGroup {
            objectName: "folderArrows"
            anchors.left: title.right
            anchors.leftMargin: view.unit
            anchors.verticalCenter: parent.verticalCenter
            leftAble: view.folder !== null && view.folder.canGoBack
            rightAble: view.folder !== null && view.folder.canGoForward
            onGoToLeft: view.chooser.closeFolder()
            onGoToRight: view.chooser.openFolder(view.folder.forwardDirID(), view.folder.forwardDirName())
        }
        Text {
            objectName: "closeButton"
            anchors.right: parent.right
            anchors.rightMargin: 1.5 * view.unit
            anchors.verticalCenter: parent.verticalCenter
            text: "×"
            font.pixelSize: 1.8 * view.unit
            color: "#5E6166"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -view.unit / 2
                cursorShape: Qt.PointingHandCursor
                onClicked: view.chooser.closeChooser()
            }
        }
    }

    MaterialTypeMenu {
        id: typeMenu
        objectName: "typeMenu"
        anchors.top: titleBar.bottom
        x: 1.5 * view.unit
        unit: view.unit
        chosenType: view.folder ? view.folder.materialType : 0
        onTypeChosen: view.folder.setMaterialType(type)
    }

    ListView {
        id: rows
        objectName: "folderRows"
        anchors.top: typeMenu.bottom
        anchors.topMargin: view.unit / 2
        anchors.bottom: bar.top
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: view.folder

        delegate: Loader {
            width: rows.width
            sourceComponent: kind === "dir" ? dirRow : materialRow

            Component {
                id: dirRow
                DirItem {
                    objectName: "dir_" + itemId
                    unit: view.unit
                    name: model.name
                    icon: model.icon
                    onOpened: view.chooser.openFolder(itemId, model.name)
                }
            }
            Component {
                id: materialRow
                MaterialItem {
                    objectName: "material_" + itemId
                    unit: view.unit
                    name: model.name
                    updatedText: model.updatedText
                    previewUrl: model.previewUrl
                    stateText: model.stateText
                    selectable: model.selectable
                    checked: model.checked
                    inCourse: model.inCourse
                    onToggled: view.folder.toggle(index)
                }
            }
        }

        footer: Text {
            objectName: "loadMoreFooter"
            width: rows.width
            height: 3 * view.unit
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: view.folder ? view.folder.footerText : ""
            font.family: "Microsoft YaHei"
            font.pixelSize: view.unit
            color: view.folder && view.folder.hasMore ? "#3A78E5" : "#98A4AF"
            MouseArea {
                anchors.fill: parent
                onClicked: view.folder.loadMore()
            }
        }
    }

    Rectangle {
        id: bar
        anchors.bottom: parent.bottom
        width: parent.width
        height: 4 * view.unit
        color: "#F7F8FA"

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 1.5 * view.unit
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.StyledText
            text: "<font color='#3A78E5'>已选择列表</font> 课件添加中"
            font.family: "Microsoft YaHei"
            font.pixelSize: view.unit
            color: "#5E6166"
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 1.5 * view.unit
            anchors.verticalCenter: parent.verticalCenter
            spacing: view.unit
            CustomTextButton {
                objectName: "cancelButton"
                text: "取消"
                setHeight: 2.4 * view.unit
                borderColor: "#C8CBD0"
                onItemClicked: view.chooser.closeChooser()
            }
            CustomTextButton {
                objectName: "finishButton"
                text: view.folder ? view.folder.finishText : ""
                setHeight: 2.4 * view.unit
                bgColor: "#3A78E5"
                textColor: "white"
                onItemClicked: view.chooser.finishSelection(view.folder)
            }
        }
    }
}

import QtQuick 2.12

// The four material types of a folder view; the chosen one shows its "_s"
// picture. A choice is reported with typeChosen.
Row {
    id: menu

    property int chosenType: 0
    property real unit: 12

    signal typeChosen(int type)

    spacing: 2 * unit

    Repeater {
        model: [
            { type: 0, text: "全部", image: "material_type_all" },
            { type: 1, text: "文档", image: "material_type_normal" },
            { type: 3, text: "视频", image: "material_type_video" },
            { type: 4, text: "图片", image: "material_type_image" }
        ]

        Item {
            objectName: "materialType" + modelData.type
            readonly property bool chosen: menu.chosenType === modelData.type
            width: content.width
            height: 2 * menu.unit

            Row {
                id: content
                height: parent.height
                spacing: menu.unit / 3

                Image {
                    width: 1.6 * menu.unit
                    height: width
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/res/material/" + modelData.image + (content.parent.chosen ? "_s.png" : ".png")
                    smooth: true
                    mipmap: true
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.text
                    font.family: "Microsoft YaHei"
                    font.pixelSize: menu.unit
                    color: content.parent.chosen ? "#3A78E5" : "#5E6166"
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: menu.typeChosen(modelData.type)
            }
        }
    }
}

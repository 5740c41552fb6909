import QtQuick 2.12
import "../CustomItem"

// The brush card under the top menu's "更多": pen styles, then the colours
// and thicknesses of the chosen style. Every choice goes straight to
// "brushSettingLayout", which writes it into the board's brush; the card
// only marks what is chosen.
ArrowItem {
    id: card

    readonly property real unit: typeof normalTextHeight !== "undefined" && normalTextHeight > 0 ? normalTextHeight : 12
    readonly property var setting: typeof brushSettingLayout !== "undefined" ? brushSettingLayout : null

    property var menu: ({})
    property int selectedStyle: -1
    property int selectedColor: -1
    property int selectedSize: -1
    property string shownColorTag: ""
    property string shownSizeTag: ""
    property var styles: []
    property var colors: []
    property var sizes: []
    property bool hasStyle: false
    // The widest style item; every style item gets its width.
    property real styleWidth: 0

    // The top menu drops its own highlight when a pen is chosen here.
    signal focusCleared()
    // The teacher picked a style here.
    signal penChosen()

    arrowPos: "top"
    width: content.width + 2 * unit
    height: content.height + 2 * unit
    onWidthChanged: sizeChanged()

    signal sizeChanged()

    function entryOf(list, type) {
        for (var i = 0; i < list.length; ++i) {
            if (list[i].type === type)
                return list[i]
        }
        return null
    }

    // Shows the colours and sizes of a style. Picking a style (`write`) also
    // chooses the first colour and size when the brush's are not offered;
    // opening the card only marks the brush as it is and writes nothing.
    function updateView(styleType, write) {
        focusCleared()
        var style = entryOf(styles, styleType)
        hasStyle = style !== null
        if (!style)
            return
        if (style.colorTag !== shownColorTag) {
            shownColorTag = style.colorTag
            colors = menu[style.colorTag] || []
        }
        if (style.sizeTag !== shownSizeTag) {
            shownSizeTag = style.sizeTag
            sizes = menu[style.sizeTag] || []
        }
        if (write && colors.length > 0 && !entryOf(colors, selectedColor)) {
            selectedColor = colors[0].type
            if (setting)
                setting.colorIconClicked(selectedColor)
        }
        if (write && sizes.length > 0 && !entryOf(sizes, selectedSize)) {
            selectedSize = sizes[0].type
            if (setting)
                setting.sizeIconClicked(selectedSize)
        }
    }

    // One choice of the style and size rows: an icon over its name, shaded
    // when chosen.
    component Choice: Rectangle {
        property string icon
        property string label
        property bool chosen: false
        readonly property real naturalWidth: cell.width + card.unit
        signal picked()

        width: naturalWidth
        height: cell.height + card.unit / 2
        radius: card.unit / 3
        color: chosen ? "#DCEBFF" : "transparent"

        Column {
            id: cell
            anchors.centerIn: parent
            spacing: card.unit / 4

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 2.4 * card.unit
                height: width
                source: icon
                fillMode: Image.PreserveAspectFit
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                font.pointSize: 9
                text: label
            }
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: parent.picked()
        }
    }

    Connections {
        target: card.setting
        ignoreUnknownSignals: true
        function onShowBrushSetting_signal(jsonMenu) {
            card.visible = true
            card.menu = jsonMenu
            // Made on the first show only.
            if (card.styles.length === 0)
                card.styles = jsonMenu.style
            card.selectedStyle = jsonMenu.selectedStyle
            card.selectedColor = jsonMenu.selectedColor
            card.selectedSize = jsonMenu.selectedSize
            card.updateView(card.selectedStyle, false)
        }
    }

    Column {
        id: content
        anchors.centerIn: parent
        spacing: card.unit / 2

        Text { text: "样式"; font.pointSize: 10; color: "#272829" }

        Row {
            spacing: card.unit / 2

            Repeater {
                model: card.styles

                Choice {
                    objectName: "brushStyle" + modelData.type
                    icon: modelData.path
                    label: modelData.name
                    chosen: card.selectedStyle === modelData.type
                    // All as wide as the widest.
                    width: Math.max(card.styleWidth, naturalWidth)
                    Component.onCompleted: card.styleWidth = Math.max(card.styleWidth, naturalWidth)
                    onPicked: {
                        if (card.setting)
                            card.setting.penIconClicked(modelData.type)
                        card.updateView(modelData.type, true)
                        card.selectedStyle = modelData.type
                        card.penChosen()
                    }
                }
            }
        }

        Text { visible: card.hasStyle; text: "颜色"; font.pointSize: 10; color: "#272829" }

        Grid {
            visible: card.hasStyle
            columns: 6

            Repeater {
                model: card.colors

                ItemColorText {
                    objectName: "brushColor" + modelData.type
                    type: modelData.type
                    color: modelData.color
                    name: modelData.name
                    chosen: card.selectedColor === modelData.type
                    onClicked: {
                        if (card.setting)
                            card.setting.colorIconClicked(type)
                        card.selectedColor = type
                    }
                }
            }
        }

        Text { visible: card.hasStyle; text: "粗细"; font.pointSize: 10; color: "#272829" }

        Row {
            visible: card.hasStyle
            spacing: card.unit / 2

            Repeater {
                model: card.sizes

                Choice {
                    objectName: "brushSize" + modelData.type
                    icon: modelData.path
                    label: modelData.name
                    chosen: card.selectedSize === modelData.type
                    onPicked: {
                        if (card.setting)
                            card.setting.sizeIconClicked(modelData.type)
                        card.selectedSize = modelData.type
                    }
                }
            }
        }
    }
}

import QtQuick 2.12
import "../MaterialItems"

// The material chooser: a translucent layer over the page with one white card
// in which the folder views stack, the newest on top and the only one shown.
// materialListLayout decides when it is open and which folder views exist;
// each view shows one of its folder models. Clicks on the layer outside the
// card do nothing.
PopupPanelBase {
    id: layer
    objectName: "materialListLayout"

    // Set by the panel layer: the student list's right edge and the top
    // menu's bottom, which the card keeps clear of where the page allows.
    property real userListRight: 0
    property real topMenuBottom: 0

    readonly property var source: typeof materialListLayout !== "undefined" ? materialListLayout : null
    readonly property real unit: typeof normalTextHeight !== "undefined" && normalTextHeight > 0
                                 ? normalTextHeight : line.height
    // The folder views, bottom first.
    property var views: []

    anchors.fill: parent
    visible: source !== null && source.chooserOpen

    function showTopOnly() {
        for (var i = 0; i < views.length; ++i)
            views[i].visible = i === views.length - 1
    }

    FontMetrics {
        id: line
        font.family: "Microsoft YaHei"
    }

    Connections {
        target: layer.source
        function onOpenedFolder_signal(folder) {
            layer.views.push(dirContent.createObject(card, { folder: folder, chooser: layer.source,
                                                             unit: layer.unit }))
            layer.showTopOnly()
        }
        function onClosedFolder_signal() {
            var view = layer.views.pop()
            if (view)
                view.destroy()
            layer.showTopOnly()
        }
    }

    Component {
        id: dirContent
        DirContent {
            anchors.fill: parent
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#20000000"
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onWheel: wheel.accepted = true
        }
    }

    Rectangle {
        id: card
        objectName: "materialCard"
        width: Math.min(60 * layer.unit, layer.width)
        height: Math.min(40 * layer.unit, layer.height)
        x: Math.max(0, Math.min(layer.width - width,
                                Math.max((layer.width - width) / 2, layer.userListRight + 6 * layer.unit)))
        y: Math.max(0, Math.min(layer.height - height,
                                Math.max((layer.height - height) / 2, layer.topMenuBottom + 2 * layer.unit)))
        radius: layer.unit / 2
        color: "white"
        clip: true
    }
}

import QtQuick 2.12

// A picture clipped to the circle of this rectangle.
Rectangle {
    id: root

    property string img_src
    // Drawn where img_src is empty or gives no picture.
    property string fallback: ""
    // What is drawn: img_src, or the fallback.
    readonly property string shown: chosen.source.toString()

    radius: width / 2
    color: "transparent"

    // Never drawn itself: it finds out whether img_src gives a picture, and
    // holds the one drawn for the canvas and the mask, which read the same
    // loaded picture.
    FallbackImage {
        id: chosen
        visible: false
        address: root.img_src
        fallback: root.fallback
    }

    // The mask needs shader effects; the software scene graph has none, so
    // there the circle is painted on a canvas instead. The mask lives in a
    // file of its own, loaded only where it is drawn: the graphical effects
    // it imports are not loaded (nor compiled) where they are never used.
    // Neither before the scene graph is known.
    readonly property int api: GraphicsInfo.api

    Loader {
        anchors.fill: parent
        active: root.api === GraphicsInfo.Software
        sourceComponent: paintedCircle
    }

    Loader {
        id: masked
        anchors.fill: parent
        active: root.api !== GraphicsInfo.Software && root.api !== GraphicsInfo.Unknown
        source: "MaskedCircleImage.qml"
    }

    Binding {
        target: masked.item
        property: "imageSource"
        value: root.shown
        when: masked.item !== null
    }

    Component {
        id: paintedCircle

        Canvas {
            property string loaded: ""

            function reload() {
                if (loaded !== "")
                    unloadImage(loaded)
                loaded = root.shown
                if (loaded !== "")
                    loadImage(loaded)
                requestPaint()
            }

            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                if (loaded === "" || !isImageLoaded(loaded))
                    return
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, Math.min(width, height) / 2, 0, 2 * Math.PI)
                ctx.closePath()
                ctx.clip()
                ctx.drawImage(loaded, 0, 0, width, height)
            }
            onImageLoaded: requestPaint()
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            Component.onCompleted: reload()

            Connections {
                target: root
                function onShownChanged() { reload() }
            }
        }
    }
}

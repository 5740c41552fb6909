import QtQuick 2.12
import "../CustomItem"

// The course's materials: "添加资料", then one row per material with its
// preview, name and pages; the current one carries "当前讲义".
Item {
    id: view

    property real unit: 12
    property string currentMaterialID: ""
    readonly property int count: rows.count

    // Each listed material's row by its id (rows are only ever appended):
    // a course's materials are listed in time linear in their number, where
    // a search of the rows for each made a course of 1500 a quadratic stall.
    property var rowOf: new Map()

    function indexOf(materialID) {
        var i = rowOf.get(String(materialID))
        return i === undefined ? -1 : i
    }
    // A material already listed only gets its pages and preview updated.
    // Without "number_of_page" its pages are counted; without pages it
    // says why instead of "共0页".
    function addOrUpdate(json) {
        var id = String(json.material_id)
        var preview = json.preview_image && json.preview_image.file_url ? json.preview_image.file_url : ""
        var pages = Number(json.number_of_page || 0)
        if (!(pages > 0) && Array.isArray(json.file_items))
            pages = json.file_items.length
        var noPages = typeof teachingAssistantObject !== "undefined" && teachingAssistantObject
                      ? teachingAssistantObject.noPagesText(json) : ""
        var i = indexOf(id)
        if (i >= 0) {
            rows.setProperty(i, "pageCount", pages)
            rows.setProperty(i, "noPagesText", noPages)
            rows.setProperty(i, "preview", preview)
            return
        }
        rowOf.set(id, rows.count)
        rows.append({ "materialID": id, "rawMaterialID": String(json.raw_material_id || "0"),
                      "name": json.material_name || "", "preview": preview, "pageCount": pages,
                      "noPagesText": noPages, "lastPage": -1 })
    }
    function setCurrent(materialID, page) {
        currentMaterialID = String(materialID)
        var i = indexOf(materialID)
        if (i >= 0)
            rows.setProperty(i, "lastPage", page)
    }
    function pagesText(lastPage, pageCount, noPagesText) {
        if (!(pageCount > 0))
            return noPagesText
        return lastPage >= 0 ? "讲到" + (lastPage + 1) + "页，共" + pageCount + "页" : "共" + pageCount + "页"
    }

    ListModel { id: rows }

    Rectangle {
        id: addRow
        width: parent.width
        height: view.unit * 2.6
        color: "white"
        StandardText {
            x: view.unit / 2
            anchors.verticalCenter: parent.verticalCenter
            font.pointSize: 9
            color: "#252729"
            text: "添加资料"
        }
        Rectangle {
            objectName: "addMaterialButton"
            anchors.right: parent.right
            anchors.rightMargin: view.unit / 2
            anchors.verticalCenter: parent.verticalCenter
            width: view.unit * 1.6
            height: width
            radius: width / 2
            color: "#3A78E6"
            StandardText {
                anchors.centerIn: parent
                color: "white"
                font.pointSize: 10
                text: "+"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: teachingAssistantObject.addMaterialClicked()
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: "#ececec"
        }
    }

    ListView {
        id: list
        objectName: "materials"
        anchors.top: addRow.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: rows
        delegate: Rectangle {
            objectName: "materialRow" + model.materialID
            width: list.width
            height: view.unit * 5
            color: "white"

            Image {
                id: preview
                x: view.unit / 2
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height - view.unit
                width: height * 8 / 5
                fillMode: Image.PreserveAspectFit
                source: model.preview
            }
            Column {
                anchors.left: preview.right
                anchors.leftMargin: view.unit / 2
                anchors.right: parent.right
                anchors.rightMargin: view.unit / 2
                anchors.verticalCenter: parent.verticalCenter
                spacing: view.unit / 4
                StandardText {
                    width: parent.width
                    font.pointSize: 12
                    color: "#252729"
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: model.name
                }
                Row {
                    spacing: view.unit / 2
                    StandardText {
                        objectName: "materialPages"
                        font.pointSize: 8
                        color: "#98A4AF"
                        text: view.pagesText(model.lastPage, model.pageCount, model.noPagesText)
                    }
                    Rectangle {
                        visible: model.materialID === view.currentMaterialID
                        width: badge.width + view.unit / 2
                        height: badge.height + 2
                        radius: 3
                        color: "#ff6321"
                        StandardText {
                            id: badge
                            anchors.centerIn: parent
                            font.pointSize: 8
                            color: "white"
                            text: "当前讲义"
                        }
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: "#ececec"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: teachingAssistantObject.materialItemClicked(Number(model.materialID),
                                                                       Number(model.rawMaterialID),
                                                                       Math.max(0, model.lastPage))
            }
        }
    }
}

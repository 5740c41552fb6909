import QtQuick 2.12

// The picture at `address`, or `fallback` where there is none to show: no
// address, or one that gives no picture (a failed download, a file that is
// no picture). A new address is tried again.
Image {
    id: image

    property string address
    property string fallback
    property bool failed: false

    source: address !== "" && !failed ? address : fallback

    onAddressChanged: failed = false
    onStatusChanged: {
        if (status === Image.Error && !failed && address !== "")
            failed = true
    }
}

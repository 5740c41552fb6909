.pragma library

// What stands for a person's head picture where there is none to show.
var noHead = "qrc:/res/defaultUser.png"

// The Image source of a picture file at `path` on this machine: read through
// the picture loader ("image://picture", CPictureImageProvider), JPEG and PNG
// only, within its limits, never on the GUI thread.
function of(path) {
    var absolute = path.charAt(0) === "/" ? path : "/" + path
    return "image://picture" + absolute.split("/").map(encodeURIComponent).join("/")
}

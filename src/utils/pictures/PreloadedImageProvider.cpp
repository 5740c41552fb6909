#include "utils/pictures/PreloadedImageProvider.h"

#include <QImageReader>

namespace {

// The picture at resource path ":/" + `path`, in the format Qt Quick draws.
QImage readPicture(const QString &path)
{
    // Read by its name: the reader takes the decoder the suffix names instead
    // of asking every image plugin whether the data is theirs.
    QImageReader reader(QStringLiteral(":/") + path);
    const QImage picture = reader.read();
    if (picture.isNull())
        return picture;
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

} // namespace

PreloadedImageProvider::PreloadedImageProvider(const QStringList &paths)
    : QQuickImageProvider(QQuickImageProvider::Image)
{
    for (const QString &path : paths)
        mPictures.emplace(path, std::async(std::launch::async, readPicture, path).share());
}

PreloadedImageProvider::~PreloadedImageProvider()
{
    for (auto &picture : mPictures)
        picture.second.wait();
}

QImage PreloadedImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    const auto preloaded = mPictures.find(id);
    const QImage picture = preloaded != mPictures.end() ? preloaded->second.get() : readPicture(id);
    if (size)
        *size = picture.size();
    return picture;
}

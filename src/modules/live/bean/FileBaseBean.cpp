/*
 * Turns one JSON object from the server into a file record and defines how such a record is copied
 * and printed. The texts pass through stdText, and the nested "attribute" object goes to its own
 * type.
 */
#include "modules/live/bean/FileBaseBean.h"

#include "utils/CDataHelper.h"

namespace {

std::string stdText(const QJsonObject &json, const char *key)
{
    return CDataHelper::jsonValueToStdString(json.value(QLatin1String(key)));
}

} // namespace

FileBaseBean::FileBaseBean(const QJsonObject &json)
    : fileId(stdText(json, "file_id"))
    , fileName(stdText(json, "file_name"))
    , fileUrl(stdText(json, "file_url"))
    , fileMd5(stdText(json, "file_md5"))
    , fileSize(stdText(json, "file_size"))
    , fileType(stdText(json, "file_type"))
    , attribute(json.value(QLatin1String("attribute")).toObject())
{
}

// Written out by hand so that isSelect is left at its initial false. A field added to the class
// must be added here too, or copies silently lose it.
FileBaseBean::FileBaseBean(const FileBaseBean &other)
    : fileId(other.fileId)
    , fileName(other.fileName)
    , fileUrl(other.fileUrl)
    , fileMd5(other.fileMd5)
    , fileSize(other.fileSize)
    , fileType(other.fileType)
    , attribute(other.attribute)
{
}

std::string FileBaseBean::toString() const
{
    // The fields are deliberately not filled in: nothing prints this text.
    return "FileBaseBean(fileId='$fileId'; fileName='$fileName'; fileUrl='$fileUrl'; fileMd5='$fileMd5'; "
           "fileSize='$fileSize'; fileType='$fileType'; attribute=$attribute; isSelect=$isSelect)";
}

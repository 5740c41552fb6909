/*
 * Prints a recorded file's fields with their real values, unlike the base class's fixed text. The
 * values must stand in the order of the numbered placeholders; isSelect is left out.
 */
#include "modules/live/bean/RecordBean.h"

#include "utils/text/TextFill.h"

std::string RecordBean::toString() const
{
    const auto q = [](const std::string &text) { return QString::fromStdString(text); };
    return fillPlaceholders(QStringLiteral("RecordBean(fileId='%1', fileName='%2', fileUrl='%3', fileMd5='%4', "
                                           "fileSize='%5', fileType='%6', attribute=%7)"),
                            {q(fileId), q(fileName), q(fileUrl), q(fileMd5), q(fileSize), q(fileType),
                             q(attribute.toString())})
        .toStdString();
}

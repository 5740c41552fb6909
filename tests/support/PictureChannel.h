#pragma once

#include "modules/live/communications/binary/TQBinaryTransporterInterface.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <string>

// A message channel that keeps the pictures the binary transporter sent
// over it, each joined again from its partitions.
class PictureChannel : public TQBinaryTransporterInterface
{
public:
    bool sendPartition(const std::string &json, const QByteArray *raw, int) override
    {
        const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
        const int index = record.value(QStringLiteral("partitionIndex")).toString().toInt();
        if (pictures.isEmpty() || index <= lastIndex)
            pictures.append(QByteArray());
        pictures.last() += raw ? *raw : QByteArray();
        lastIndex = index;
        return true;
    }
    QList<QByteArray> pictures;
    int lastIndex = -1;
};

#pragma once

#include "utils/network/CHttpTransfer.h"

#include <QNetworkReply>

// A finished reply as its caller's thread sees it: what CHttpClient's
// receivers read of a reply (its request, error, status and the headers
// they look at), made from the outcome the network lane sent over. Its body
// is taken from the client, never read here. Lives on the caller's thread.
class CFinishedReply : public QNetworkReply
{
    Q_OBJECT

public:
    explicit CFinishedReply(const CHttpTransfer::Outcome &outcome, QObject *parent = nullptr);

    void abort() override {}

protected:
    qint64 readData(char *data, qint64 maxSize) override;
};

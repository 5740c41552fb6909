/*
 * Copies the outcome into the reply's own fields in the constructor and emits no signal:
 * finished() never comes, so receivers query the state directly.
 */
#include "utils/network/CFinishedReply.h"

CFinishedReply::CFinishedReply(const CHttpTransfer::Outcome &outcome, QObject *parent)
    : QNetworkReply(parent)
{
    setRequest(outcome.request);
    setUrl(outcome.url);
    setOperation(outcome.operation);
    setError(outcome.error, outcome.errorString);
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, outcome.statusCode);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, outcome.reasonPhrase);
    if (outcome.contentLength.isValid())
        setHeader(QNetworkRequest::ContentLengthHeader, outcome.contentLength);
    if (!outcome.contentType.isEmpty())
        setRawHeader("Content-Type", outcome.contentType);
    // Null means no such header; an empty but present one is still set, so hasRawHeader() stays
    // true for it.
    if (!outcome.contentEncoding.isNull())
        setRawHeader("Content-Encoding", outcome.contentEncoding);
    open(QIODevice::ReadOnly);
    setFinished(true);
}

qint64 CFinishedReply::readData(char *data, qint64 maxSize)
{
    // Nothing is written to data, whatever maxSize is.
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    return -1;
}

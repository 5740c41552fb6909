/*
 * Holds two plain helpers for the templates: one unwraps a reply's result, the other logs a null
 * request.
 */
#include "platform/http/ApiCall.h"

#include "utils/log/CLog.h"

QJsonObject ApiCall::returnResult(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("returnResult")).toObject();
}

void ApiCall::logNoRequest(const char *receiverClass)
{
    CLog::error(QStringLiteral("no request to send"), QStringLiteral("%1 ").arg(QLatin1String(receiverClass)));
}

#pragma once

#include <QObject>

class QNetworkReply;

// Gives a reply of Qt's network manager the most its network thread reads
// ahead of the reply's reader (QNetworkReply::setReadBufferSize), so that a
// body that pours in faster than it is taken costs no more than that: a
// reply that reads unbounded keeps Qt's thread reading as long as bytes keep
// coming, and takes no bound or abort meanwhile.
//
// Qt's thread takes the bound only from a signal queued to it after it has
// the request (nothing is copied when the request is posted), and then
// schedules a read on the connection that holds the request: one whose TLS
// is still being set up (a proxy's tunnel asking for its password,
// certificate errors) has nothing to read with yet, and Qt's thread crashes.
// So the bound is handed over where no such connection can hold the
// request:
// - plain http (a plain connection reads from its start): at once, the
//   request posted to Qt's thread already unless it has a body, and again
//   just after a send with a body starts (Qt starts it from the event queue,
//   before this runs): Qt's thread asks this side for the body before it
//   finishes the request, so the bound is there before any byte of the reply;
// - https: once the connection's TLS is up and before the request goes out
//   (Qt's thread waits for the reply's encrypted signal to return);
// - and from the headers on in any case (a request sent on a TLS connection
//   kept from an earlier one, which asks nothing of this side first).
//
// A child of the reply, on its thread; its hand-overs are connected by name,
// so that no slot object of this side's is shared with Qt's network thread,
// which may free the reply's connections.
class CReadAheadBound : public QObject
{
    Q_OBJECT

public:
    // Just after the manager made the reply, on its thread.
    static void handTo(QNetworkReply *reply, qint64 bytes);

private:
    CReadAheadBound(QNetworkReply *reply, qint64 bytes);

private slots:
    void handOver();

private:
    QNetworkReply *m_reply; // the parent
    qint64 m_bytes;
};

#pragma once

#include <QObject>

class QNetworkReply;
class QNetworkRequest;
class QUrl;

// Gives a reply of Qt's network manager the most its network thread reads
// ahead of the reply's reader (QNetworkReply::setReadBufferSize), so that a
// body that pours in faster than it is taken costs no more than that: a
// reply that reads unbounded keeps Qt's thread reading as long as bytes keep
// coming, and takes no bound or abort meanwhile.
//
// Qt's thread takes the bound only from a signal queued to it after it has
// the request (nothing is copied when the request is posted), and then
// schedules a read on the connection that holds the request. A TLS
// connection has nothing to read with until its TLS is up, and Qt's thread
// crashes if it reads then; it holds a request that early only where it
// asks this side something on the way and then waits for the network: a
// proxy's tunnel asking for a password (a fresh tunnel that the proxy
// refuses the password for, or none set, crashed it in 3 of 4 runs). A
// certificate this side refuses ends the connection before Qt's thread
// turns to anything else. So the bound is handed over:
// - to a reply over plain http (a plain connection reads from its start,
//   whatever is asked on the way), or over https with no proxy (its TLS is
//   set up before Qt's thread takes a request onto it), whether the
//   connection is new or kept from an earlier reply: at once, the request posted to Qt's thread already
//   unless it has a body, and again just after a send with a body starts
//   (Qt starts it from the event queue, before this runs): Qt's thread asks
//   this side for the body before it finishes the request. Before any byte
//   of the reply, however long the reader's thread is held after.
// - https through a proxy: once the connection's TLS is up and before the
//   request goes out (Qt's thread waits for the reply's encrypted signal to
//   return). Such a request asks its server to close the connection after
//   its reply (requestFor), so that none goes on a tunnel kept from an
//   earlier one, where nothing would come before the headers.
// - and from the headers on in any case.
//
// A child of the reply, on its thread; its hand-overs are connected by name,
// so that no slot object of this side's is shared with Qt's network thread,
// which may free the reply's connections.
class CReadAheadBound : public QObject
{
    Q_OBJECT

public:
    // `request` as it is to be sent for its reply to be bounded from its
    // first byte (see above).
    static QNetworkRequest requestFor(QNetworkRequest request);
    // Just after the manager made the reply of requestFor's request, on its
    // thread.
    static void handTo(QNetworkReply *reply, qint64 bytes);

private:
    CReadAheadBound(QNetworkReply *reply, qint64 bytes);
    // Whether the bound may reach Qt's thread at once for a reply to `url`:
    // plain http, or https with no proxy.
    static bool boundAtOnce(const QUrl &url);

private slots:
    void handOver();

private:
    QNetworkReply *m_reply; // the parent
    qint64 m_bytes;
};

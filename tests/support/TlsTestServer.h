#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

// An HTTPS server on 127.0.0.1 for the name kHostName (and the address
// 127.0.0.1), with a certificate of its own made for the tests (trust()
// lets this process's TLS clients accept it, as a school's own certificate
// authority would be added):
// answers every request with the body it is given, then closes. Lives on
// the thread that made it.
class TlsTestServer : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr const char *kHostName = "photos.school.test";

    explicit TlsTestServer(const QByteArray &body, QObject *parent = nullptr);
    bool listenLocally() { return listen(QHostAddress::LocalHost); }
    // Adds the certificate to the default TLS configuration, for every
    // socket and request made after.
    static void trust();
    // The certificate and its key, for the tests' other TLS servers.
    static QSslCertificate certificate();
    static QSslKey privateKey();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QByteArray m_reply;
};

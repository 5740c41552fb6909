#include "TlsTestServer.h"

#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {

// P-256, self-signed for photos.school.test, valid 2000-2125 (openssl ca
// -selfsign with those dates): a test's clock set anywhere still takes it.
const char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBeTCCAR+gAwIBAgIBATAKBggqhkjOPQQDAjAdMRswGQYDVQQDDBJwaG90b3Mu
c2Nob29sLnRlc3QwIBcNMDAwMTAxMDAwMDAwWhgPMjEyNTAxMDEwMDAwMDBaMB0x
GzAZBgNVBAMMEnBob3Rvcy5zY2hvb2wudGVzdDBZMBMGByqGSM49AgEGCCqGSM49
AwEHA0IABORKP6gm19xmytj/xyDSP5eYa9iUADqxuk6FRFtOzm2KH/EhUX6xLh2M
YW3Za/QONMd5Kx6QLHgyzMR03QKDzuGjTjBMMB0GA1UdEQQWMBSCEnBob3Rvcy5z
Y2hvb2wudGVzdDAMBgNVHRMBAf8EAjAAMB0GA1UdDgQWBBTtP+U0TYBucmsiPsIo
Hkzzkczc3TAKBggqhkjOPQQDAgNIADBFAiEAiDPFfq+oQh9rIM/BcbazTXjWSBbC
uBFXQPEbPPYzEQoCIHjbvCGilQVlJsOVo71lyDTJ0TNN/B8L37SCXCvzVIm4
-----END CERTIFICATE-----
)";
const char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgQy6+AIBuEvHiXRWI
F0OtnpA9b6znWVVcebv5rsq8Hd2hRANCAATkSj+oJtfcZsrY/8cg0j+XmGvYlAA6
sbpOhURbTs5tih/xIVF+sS4djGFt2Wv0DjTHeSsekCx4MszEdN0Cg87h
-----END PRIVATE KEY-----
)";

} // namespace

TlsTestServer::TlsTestServer(const QByteArray &body, QObject *parent)
    : QTcpServer(parent)
    , m_reply("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(body.size())
              + "\r\nConnection: close\r\n\r\n" + body)
{
    setProxy(QNetworkProxy::NoProxy);
}

void TlsTestServer::trust()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(QSslCertificate(QByteArray(kCertificate)));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void TlsTestServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
        QByteArray head = socket->property("head").toByteArray() + socket->readAll();
        socket->setProperty("head", head);
        if (!head.contains("\r\n\r\n"))
            return;
        QObject::disconnect(socket, &QSslSocket::readyRead, socket, nullptr);
        socket->write(m_reply);
        socket->disconnectFromHost();
    });
    socket->setLocalCertificate(QSslCertificate(QByteArray(kCertificate)));
    socket->setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec));
    socket->startServerEncryption();
}

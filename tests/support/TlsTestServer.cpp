#include "TlsTestServer.h"

#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {

// P-256, self-signed for photos.school.test and 127.0.0.1, valid 2000-2125
// (openssl ca -selfsign with those dates): a test's clock set anywhere still
// takes it.
const char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBgDCCASWgAwIBAgIBATAKBggqhkjOPQQDAjAdMRswGQYDVQQDDBJwaG90b3Mu
c2Nob29sLnRlc3QwIBcNMDAwMTAxMDAwMDAwWhgPMjEyNTAxMDEwMDAwMDBaMB0x
GzAZBgNVBAMMEnBob3Rvcy5zY2hvb2wudGVzdDBZMBMGByqGSM49AgEGCCqGSM49
AwEHA0IABLxmqR7W83uhlMkTTdh1mjjFpE0kT0G59aaDkXpBRMMpsu3xZTwsvkuq
/07RUeb4e377xTqq3KlbEflknIMWl2ejVDBSMCMGA1UdEQQcMBqCEnBob3Rvcy5z
Y2hvb2wudGVzdIcEfwAAATAMBgNVHRMBAf8EAjAAMB0GA1UdDgQWBBQ/u5B47sma
Tzd03qm7ktXnBtHH2zAKBggqhkjOPQQDAgNJADBGAiEA9d1ofc9I77d4S1WI82CI
8q/HMjuvcyMNebueN9sZQcwCIQC7XBQ0yeqaw+06V9tCVpEIya+5K24Fq3Igfv5m
sgs8Pw==
-----END CERTIFICATE-----
)";
const char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgJxh9hsDEjWun3c+A
DovkQY8/3K297XOU4sXPLrxGG82hRANCAAS8Zqke1vN7oZTJE03YdZo4xaRNJE9B
ufWmg5F6QUTDKbLt8WU8LL5Lqv9O0VHm+Ht++8U6qtypWxH5ZJyDFpdn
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

QSslCertificate TlsTestServer::certificate()
{
    return QSslCertificate(QByteArray(kCertificate));
}

QSslKey TlsTestServer::privateKey()
{
    return QSslKey(QByteArray(kKey), QSsl::Ec);
}

void TlsTestServer::trust()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate());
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
    socket->setLocalCertificate(certificate());
    socket->setPrivateKey(privateKey());
    socket->startServerEncryption();
}

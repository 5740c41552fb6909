/*
 * Downloads a list of addresses on the caller's thread and times the whole run, keeping a fixed
 * number of requests in flight by letting each finished reply start the next.
 */
#include "PlainFetch.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

qint64 PlainFetch::allOf(const QStringList &urls, int atOnce)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    int next = 0;
    int running = 0;
    std::function<void()> startMore = [&] {
        while (running < atOnce && next < urls.size()) {
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkReply *reply = managers.back()->get(QNetworkRequest(QUrl(urls.at(next++))));
            ++running;
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->readAll(); });
            // A failed reply finishes too, so it frees its place like a good one. Refilling comes
            // before the zero check, so the loop quits only once no address is left.
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                reply->deleteLater();
                --running;
                startMore();
                if (running == 0)
                    loop.quit();
            });
        }
    };
    startMore();
    // With an empty list nothing would ever quit the loop.
    if (running > 0)
        loop.exec();
    return clock.elapsed();
}

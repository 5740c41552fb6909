/*
 * Runs SQL on one SQLite file through a separate Qt connection for each thread. executeQuery and
 * executeRead first call instance(), whose single construction creates the tables, and then work
 * on the calling thread's connection from threadDatabase(). The construction uses runStatement
 * directly, because executeQuery would ask for the instance that is still being built. Failures
 * are logged and come back as -1, null or false, and the cookie methods build on these two calls.
 */
#include "utils/storage/CSqliteHelper.h"

#include "utils/log/CLog.h"
#include "utils/storage/FileUtils.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>

#include <atomic>
#include <thread>

namespace {

// The program is loaded on its main thread; that thread's connection lives
// until the process ends, as the rest of the program expects.
const std::thread::id kLoadThread = std::this_thread::get_id();

// Atomic, so two threads starting together get different numbers; a number is not used again after
// its thread ends.
std::atomic<int> &connectionCounter()
{
    static std::atomic<int> counter{0};
    return counter;
}

// The calling thread's connection name; when a thread other than the main
// one ends, its connection is closed and unregistered.
struct ThreadConnection
{
    // Only the name is kept, not a QSqlDatabase: a copy held here would still count as in use when
    // the destructor removes the connection.
    QString name;
    ~ThreadConnection()
    {
        // Qt wants no query of the connection alive at this point, so a thread must drop its
        // executeRead results before it ends.
        if (!name.isEmpty() && std::this_thread::get_id() != kLoadThread)
            QSqlDatabase::removeDatabase(name);
    }
};
thread_local ThreadConnection t_connection;

QSqlDatabase threadDatabase()
{
    if (t_connection.name.isEmpty()) {
        // The loading thread gets the plain name, the first other thread the name with "_1", the
        // next "_2".
        const QString name = std::this_thread::get_id() == kLoadThread
                                 ? QString::fromLatin1(CSqliteHelper::kConnectionName)
                                 : QStringLiteral("%1_%2").arg(QLatin1String(CSqliteHelper::kConnectionName))
                                       .arg(++connectionCounter());
        // addDatabase with a name already registered would replace that connection, so it is
        // called only for a new one.
        if (!QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(CSqliteHelper::databasePath());
        }
        t_connection.name = name;
    }
    // `false` keeps Qt from opening it here; the next line does so and tries again on each call
    // while it is closed. The handle is returned even if that fails, so the caller notices through
    // isOpen() or a failing prepare.
    QSqlDatabase db = QSqlDatabase::database(t_connection.name, false);
    if (!db.isOpen() && !db.open())
        qDebug("dataBase open failed");
    return db;
}

bool prepareAndRun(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    // On false the error text stays in the query, where the caller reads it for the log.
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values) {
        // A null QString is still a text: store "" rather than NULL.
        if (value.type() == QVariant::String && value.isNull())
            query.addBindValue(QString(0, QChar()));
        else
            query.addBindValue(value);
    }
    return query.exec();
}

int runStatement(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(threadDatabase());
    if (!prepareAndRun(query, sql, values)) {
        CLog::printf("CSqliteHelper::executeQuery [%s] failed", sql.toUtf8().constData());
        CLog::debug(query.lastError().text(), QStringLiteral("%1 ").arg(QStringLiteral("CSqliteHelper::executeQuery")));
        return -1;
    }
    // 0 means that no row changed and is no failure; only -1 is.
    return query.numRowsAffected();
}

} // namespace

CSqliteHelper::CSqliteHelper()
{
    initDataBases();
}

CSqliteHelper *CSqliteHelper::instance()
{
    // Initialised exactly once, also when two threads ask at the same time.
    static CSqliteHelper helper;
    return &helper;
}

QString CSqliteHelper::databasePath()
{
    return FileUtils::getDbDir() + QLatin1Char('/') + QLatin1String(kFileName);
}

QString CSqliteHelper::currentConnectionName()
{
    return t_connection.name;
}

void CSqliteHelper::initDataBases()
{
    QSqlDatabase db = threadDatabase();
    if (!db.isOpen())
        return;
    // One transaction: a new file is then written (and synced) once, not
    // once per table, on the first start's way to the sign-in window.
    const bool inTransaction = db.transaction();
    // "if not exists" lets this run on every start, but a column changed here does not reach a
    // file that already has the table. runStatement looks up this same thread's connection, so its
    // statements fall inside the transaction begun on `db`.
    runStatement(QStringLiteral("create table if not exists tq_user_infos('userID' INTERGER primary key, "
                                "'token' TEXT, 'mobilePhone' TEXT,  'nickName' TEXT, 'imageFile' TEXT, "
                                "'isMainUser' INTERGER, 'updateTime' DATETIME);"),
                 {});
    runStatement(QStringLiteral("create table if not exists tq_cookies('host' TEXT primary key,'cookie' TEXT);"), {});
    runStatement(QStringLiteral("create table if not exists tq_mmkvs('key' TEXT primary key,'value' TEXT);"), {});
    if (inTransaction && !db.commit()) {
        CLog::error(QStringLiteral("creating the tables failed: %1").arg(db.lastError().text()),
                    CLog::tag("CSqliteHelper::initDataBases"));
        // A failed commit can leave the transaction open, and later statements on this connection
        // would then run inside it.
        db.rollback();
    }
}

int CSqliteHelper::executeQuery(const QString &sql, const QVariantList &values)
{
    // Called for its effect: the tables must exist before the statement runs.
    instance();
    return runStatement(sql, values);
}

std::unique_ptr<QSqlQuery> CSqliteHelper::executeRead(const QString &sql, const QVariantList &values)
{
    instance();
    auto query = std::make_unique<QSqlQuery>(threadDatabase());
    // Must be set before the query runs; rows can then only be walked with next(), and Qt need not
    // cache them.
    query->setForwardOnly(true);
    if (!prepareAndRun(*query, sql, values)) {
        const QString tag = QStringLiteral("%1 ").arg(QStringLiteral("CSqliteHelper::executeRead"));
        CLog::error(QStringLiteral("exec %1 failed").arg(sql), tag);
        CLog::debug(query->lastError().text(), tag);
        return nullptr;
    }
    return query;
}

QList<QNetworkCookie> CSqliteHelper::loadCookies(const QString &host)
{
    QList<QNetworkCookie> cookies;
    // A failed query and a host without a row both end in an empty list.
    const auto query = executeRead(QStringLiteral("select cookie from tq_cookies where host=?;"), {host});
    if (!query || !query->next())
        return cookies;
    const QStringList pieces = query->value(0).toString().split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        const QString pair = piece.trimmed();
        // A value may itself contain "=": only the first one separates.
        const int separator = pair.indexOf(QLatin1Char('='));
        // "a=1;b=x=y" gives a with "1" and b with "x=y". Pieces without "=" or with nothing before
        // it are dropped, as is the one empty piece of an empty text.
        if (separator <= 0)
            continue;
        cookies.append(QNetworkCookie(pair.left(separator).toUtf8(), pair.mid(separator + 1).toUtf8()));
    }
    return cookies;
}

bool CSqliteHelper::saveCookies(const QString &host, const QList<QNetworkCookie> &cookies)
{
    QStringList pairs;
    // Only name and value are stored, so loaded cookies carry no domain, path or expiry.
    for (const QNetworkCookie &cookie : cookies)
        pairs.append(QString::fromUtf8(cookie.name() + '=' + cookie.value()));
    // `host` is the primary key, so "replace" overwrites the host's earlier row.
    return executeQuery(QStringLiteral("replace into tq_cookies (host, cookie) values (?, ?);"),
                        {host, pairs.join(QLatin1Char(';'))})
           >= 0;
}

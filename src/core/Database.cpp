#include "core/Database.h"

#include "core/Errors.h"
#include "core/SlovenianOrder.h"
#include "core/Sql.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace gibomer {

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw AppError(QStringLiteral("Gonilnik podatkovne baze ni SQLite."));
    return *static_cast<sqlite3* const*>(handle.constData());
}

static bool looksLikeSqlite(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(16);
    return header == QByteArray("SQLite format 3\0", 16);
}

QSqlDatabase openDatabase(const QString& path, const QString& connectionName)
{
    const QFileInfo info(path);
    const bool isNew = !info.exists() || info.size() == 0;
    if (info.exists() && info.size() > 0 && !looksLikeSqlite(path)) {
        throw AppError(
            QStringLiteral("Datoteke %1 ni mogoče odpreti: ni podatkovna baza SQLite "
                           "(morda je baza starejše različice programa). Datoteka ni bila spremenjena.")
                .arg(QFileInfo(path).absoluteFilePath()));
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
        const QString reason = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw AppError(QStringLiteral("Podatkovne baze %1 ni mogoče odpreti: %2").arg(path, reason));
    }
    registerSlovenianCollation(db);

    auto fail = [&](const QString& what) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw AppError(QStringLiteral("Podatkovne baze %1 ni mogoče uporabiti: %2").arg(path, what));
    };

    auto isLocked = [](const QSqlError& error) {
        const QString code = error.nativeErrorCode();
        return code == QLatin1String("5") || code == QLatin1String("6") ||
               error.databaseText().contains(QLatin1String("locked"));
    };
    const QString lockedText = QStringLiteral("baza je zaklenjena, ker jo uporablja drug program (%1).");
    if (!isNew) {
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
            if (isLocked(check.lastError()))
                fail(lockedText.arg(check.lastError().databaseText()));
            fail(QStringLiteral("datoteka je poškodovana (%1).").arg(check.lastError().databaseText()));
        }
        if (check.value(0).toString() != QLatin1String("ok"))
            fail(QStringLiteral("datoteka je poškodovana (%1).").arg(check.value(0).toString()));
    }
    QSqlQuery lock(db);
    if (!lock.exec(QStringLiteral("BEGIN IMMEDIATE")))
        fail(lockedText.arg(lock.lastError().databaseText()));
    lock.exec(QStringLiteral("ROLLBACK"));

    if (isNew)
        execSql(db, QStringLiteral("CREATE TABLE IF NOT EXISTS T_NASTAVITVE (VERZIJA INTEGER)"));
    return db;
}

static QStringList integrityProblems(const QSqlDatabase& db)
{
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA integrity_check")))
        return {check.lastError().databaseText()};
    QStringList problems;
    while (check.next()) {
        const QString line = check.value(0).toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    return problems;
}

QStringList rebuildDisagreeingIndexes(const QSqlDatabase& db)
{
    const auto damaged = [&](const QStringList& problems) {
        return AppError(
            QStringLiteral("Podatkovne baze %1 ni mogoče uporabiti: datoteka je poškodovana (%2).")
                .arg(QFileInfo(db.databaseName()).absoluteFilePath(), problems.first()),
            problems.join(QLatin1Char('\n')));
    };
    const QStringList problems = integrityProblems(db);
    if (problems.isEmpty())
        return {};
    // The checker names the index in every problem of an index's entries.
    static const QRegularExpression indexProblem(
        QStringLiteral("^(?:row \\d+ missing from|wrong # of entries in|non-unique entry in) index (\\S+)$"));
    QStringList indexes;
    for (const QString& problem : problems) {
        const QRegularExpressionMatch match = indexProblem.match(problem);
        if (!match.hasMatch())
            throw damaged(problems);
        if (!indexes.contains(match.captured(1)))
            indexes << match.captured(1);
    }
    for (const QString& index : indexes) {
        QSqlQuery reindex(db);
        QString quoted = index;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (!reindex.exec(QStringLiteral("REINDEX \"%1\"").arg(quoted)))
            throw damaged({reindex.lastError().databaseText()});
    }
    const QStringList remaining = integrityProblems(db);
    if (!remaining.isEmpty())
        throw damaged(remaining);
    return indexes;
}

void closeDatabase(const QString& connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool isReadOnly(const QSqlDatabase& db)
{
    return sqlite3_db_readonly(sqliteHandle(db), "main") == 1;
}

void replaceContentFrom(const QSqlDatabase& db, const QString& sourcePath)
{
    auto failure = [&](int rc) { return sqliteError(rc, QString::fromUtf8(sqlite3_errstr(rc)), sourcePath); };
    sqlite3* source = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(sourcePath).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3* destination = sqliteHandle(db);
        if (sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main")) {
            rc = sqlite3_backup_step(backup, -1); // every page in one step: one write transaction
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = finished;
        } else {
            rc = sqlite3_errcode(destination);
        }
    }
    sqlite3_close(source);
    if (rc != SQLITE_OK)
        throw failure(rc);
}

} // namespace gibomer

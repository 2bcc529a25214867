/*
 * Every helper that runs a statement turns a refusal into DbError through dbError, which takes the
 * driver's native code and message. sqliteError reduces the code to its primary byte; for failures
 * of the whole database it puts a Slovenian cause first and moves SQLite's text into the details.
 * Transaction and Savepoint open at construction and close at commit() or release(); if destroyed
 * before that, they roll back.
 */
#include "core/Sql.h"

#include "core/Errors.h"

#include <QMetaType>
#include <QSqlError>
#include <cmath>

namespace gibomer {

namespace {

// SQLite's primary result codes of the failures of the whole database.
enum SqliteCode
{
    Perm = 3,
    Busy = 5,
    Locked = 6,
    NoMem = 7,
    ReadOnly = 8,
    IoErr = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADb = 26,
};

// What the user is told when the database as a whole cannot be written.
QString storageFailureText(int code)
{
    // Only these listed codes give a text; any other code gives an empty one, which sqliteError
    // and isStorageFailure read as not a storage failure.
    switch (code) {
    case Full:
        return QStringLiteral(
            "Na disku ni več prostora, zato podatkov ni mogoče zapisati. Sprostite prostor na "
            "disku in poskusite znova.");
    case ReadOnly:
    case Perm:
        return QStringLiteral("Podatkovna baza je samo za branje (datoteka ali njena mapa je zaščitena pred "
                              "pisanjem), zato podatkov ni mogoče zapisati.");
    case CantOpen:
        return QStringLiteral(
            "Podatkovne baze ali njenega dnevnika ni mogoče odpreti za pisanje, zato podatkov "
            "ni mogoče zapisati.");
    case IoErr:
        return QStringLiteral("Pri pisanju na disk je prišlo do napake, zato podatki niso bili zapisani.");
    case Corrupt:
    case NotADb:
        return QStringLiteral("Podatkovna baza je poškodovana, zato podatkov ni mogoče zapisati.");
    case Busy:
    case Locked:
        return QStringLiteral("Podatkovno bazo uporablja drug program, zato podatkov ni mogoče zapisati.");
    case NoMem:
        return QStringLiteral("Zmanjkalo je pomnilnika, zato podatki niso bili zapisani.");
    default:
        return {};
    }
}

DbError dbError(const QSqlError& error, const QString& sql)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    bool known = false;
    // The native code comes as text; when it is not a number, code 0 is used, which has no storage
    // text.
    const int code = error.nativeErrorCode().toInt(&known);
    return sqliteError(known ? code : 0, text, sql);
}

} // namespace

DbError sqliteError(int code, const QString& text, const QString& details)
{
    // SQLITE_IOERR_WRITE is 778, that is 0x30A, and its low byte 0x0A is 10, IoErr.
    code &= 0xFF; // extended codes carry the primary one in their low byte
    const QString storage = storageFailureText(code);
    // For a storage failure the user sees only the cause; SQLite's text and the statement go into
    // the details.
    if (!storage.isEmpty())
        return DbError(storage, text + QStringLiteral("\n") + details, code);
    return DbError(QStringLiteral("Napaka podatkovne baze: %1").arg(text), details, code);
}

bool DbError::isStorageFailure() const
{
    return !storageFailureText(m_code).isEmpty();
}

QSqlQuery execSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw dbError(query.lastError(), sql);
    for (const auto& [name, value] : params)
        query.bindValue(name, value);
    if (!query.exec())
        throw dbError(query.lastError(), sql);
    // The query is returned before its first row; callers step it with next().
    return query;
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const SqlParams& params)
{
    QSqlQuery query = execSql(db, sql, params);
    // No row gives an invalid QVariant, while a NULL in the first row comes back as a null value.
    if (!query.next())
        return {};
    return query.value(0);
}

QSqlQuery prepareSql(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw dbError(query.lastError(), sql);
    return query;
}

void execPrepared(QSqlQuery& query)
{
    // lastQuery() supplies the statement text for the error's details.
    if (!query.exec())
        throw dbError(query.lastError(), query.lastQuery());
}

QVariant nullInt()
{
    // The value is null but typed as int, so binding it stores NULL in the column.
    return QVariant(QMetaType::fromType<int>());
}

QVariant nullDouble()
{
    return QVariant(QMetaType::fromType<double>());
}

std::optional<double> finiteNumber(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Text such as "12.5" converts, "abc" fails and gives nullopt, and isfinite drops infinities
    // and NaN.
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    if (!m_db.transaction())
        throw dbError(m_db.lastError(), QStringLiteral("BEGIN"));
    // m_open is set only after BEGIN succeeded; a failed BEGIN throws from the constructor, so the
    // destructor never runs.
    m_open = true;
}

Transaction::~Transaction()
{
    // The result of the rollback is ignored, so the destructor never throws.
    if (m_open)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_db.commit())
        throw dbError(m_db.lastError(), QStringLiteral("COMMIT"));
    // When COMMIT throws, m_open stays true and the destructor still rolls back.
    m_open = false;
}

Savepoint::Savepoint(QSqlDatabase db, const QString& name) : m_db(std::move(db)), m_name(name)
{
    // The name is joined into the statement text, not bound, so it must be a valid SQL identifier.
    execSql(m_db, QStringLiteral("SAVEPOINT ") + m_name);
    m_open = true;
}

Savepoint::~Savepoint()
{
    if (!m_open)
        return;
    QSqlQuery query(m_db);
    // ROLLBACK TO undoes the work but leaves the savepoint open, and RELEASE then closes it;
    // errors of both are ignored, as in any destructor.
    query.exec(QStringLiteral("ROLLBACK TO ") + m_name);
    query.exec(QStringLiteral("RELEASE ") + m_name);
}

void Savepoint::release()
{
    execSql(m_db, QStringLiteral("RELEASE ") + m_name);
    // If RELEASE throws, m_open stays true and the destructor rolls the savepoint back.
    m_open = false;
}

} // namespace gibomer

// Small helpers for running bound statements and one-transaction work.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace gibomer {

class DbError;

using SqlParams = std::vector<std::pair<QString, QVariant>>;

// Prepares and runs a statement with named parameters (":p1", ":ATV", ...);
// throws DbError with the database's message when it is refused.
QSqlQuery execSql(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});
// The first column of the first row, or an invalid QVariant for no row.
QVariant scalar(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});
// A statement prepared once and run many times with execPrepared; throws
// DbError when the database refuses it.
QSqlQuery prepareSql(const QSqlDatabase& db, const QString& sql);
// Throws DbError when an already prepared query fails.
void execPrepared(QSqlQuery& query);

// The error of an SQLite result code and its text: the cause in Slovenian
// when the database as a whole cannot be written (DbError::isStorageFailure).
DbError sqliteError(int code, const QString& text, const QString& details);

// A NULL value of the given kind, for binding.
QVariant nullInt();
QVariant nullDouble();
// A value read from a number column as a finite number; nullopt for NULL and
// for anything that is not one (text that another program stored there).
std::optional<double> finiteNumber(const QVariant& value);

// Commits at commit(); rolls back if destroyed before (an exception or an early return).
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

// A nested transaction: inside a Transaction it rolls back only its own work,
// outside one it is a transaction of its own. Released at release(); rolled
// back if destroyed before.
class Savepoint
{
public:
    Savepoint(QSqlDatabase db, const QString& name);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_open = false;
};

} // namespace gibomer

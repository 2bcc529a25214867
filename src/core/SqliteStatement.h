// A statement prepared once on the program's connection and run many times
// through SQLite's own interface, for the loops that write or read a row per
// record: binding through the Qt driver costs several times the row itself.
#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace gibomer {

class SqliteStatement
{
public:
    // Throws DbError when SQLite refuses the statement.
    SqliteStatement(const QSqlDatabase& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1, as in SQLite. A null QString binds NULL, as
    // the Qt driver binds it; an empty one binds the empty text.
    void bind(int index, int value);
    void bind(int index, double value);
    void bind(int index, const QString& value);
    // UTF-8 text; a null array binds NULL.
    void bindText(int index, const QByteArray& utf8);
    void bind(int index, const std::optional<double>& value);
    void bindNull(int index);
    // A value as the Qt driver binds it, to the parameter of that name (":w1").
    void bind(const QString& name, const QVariant& value);

    // Runs the statement to its next row: true when there is one. Throws
    // DbError when it fails (and leaves the statement reset).
    bool step();
    // Runs a statement that returns no rows and makes it ready for the next.
    void exec();
    // Ready to run again; the bound values stay.
    void reset();

    int columnType(int column) const; // SQLITE_INTEGER ... SQLITE_NULL
    int columnInt(int column) const;
    QByteArray columnText(int column) const; // UTF-8, as stored
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    // The value as the Qt driver reads it: an integer as qlonglong, a real as
    // double, NULL as a null QString.
    QVariant columnValue(int column) const;

    sqlite3_stmt* handle() const { return m_statement; }

    sqlite3* connection() const { return m_db; }

private:
    void check(int rc);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_sql;
};

} // namespace gibomer

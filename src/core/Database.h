// Opens the program's SQLite database and checks that its indexes agree with
// its tables. The file holds no collation or function of ours, so any SQLite
// tool can read, check, rebuild and vacuum it.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace gibomer {

// Opens (creating when missing) the database file under its own connection
// name. Throws AppError naming the file when it is not an SQLite database,
// is damaged or is locked by another program; nothing is overwritten then.
// A new file gets an empty settings table with a VERZIJA column, so that the
// upgrade scripts build it from the first one on.
QSqlDatabase openDatabase(const QString& path, const QString& connectionName);

// The connection's SQLite handle, for registering functions on it.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// Runs the full integrity check. An index whose entries disagree with its
// table (damaged, or built by a program that compared texts in its own way)
// is rebuilt from the table, which holds the data; returns the names of the
// rebuilt indexes. Any other fault throws AppError naming the file, which is
// left as it is.
QStringList rebuildDisagreeingIndexes(const QSqlDatabase& db);

void closeDatabase(const QString& connectionName);

// True when SQLite opened the database only for reading (the file or its
// folder cannot be written, or the file is immutable).
bool isReadOnly(const QSqlDatabase& db);

// Replaces the whole content of the open database by that of the file, in
// one step of SQLite's online backup: on failure (DbError) the database is
// as it was. The file is opened only for reading.
void replaceContentFrom(const QSqlDatabase& db, const QString& sourcePath);

} // namespace gibomer

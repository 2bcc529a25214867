// The way back: the database restored from a backup copy, after the current
// one has been copied in its turn. What a copy holds is read first, so that
// the user sees what comes back before anything is replaced.
#pragma once

#include <QString>

namespace gibomer {

class TDM;

// What a database file holds, read without changing it.
struct DatabaseFileContents
{
    int verzija = 0;
    QString school;
    int pupils = 0;
    int classes = 0;
    int results = 0;
    int firstYear = 0; // school years of its classes; 0 when it has none
    int lastYear = 0;
};

// Opens the file only for reading and checks that it is a sound database of
// this program (an SQLite file that passes its check and holds the program's
// tables). Throws AppError saying why it is not.
DatabaseFileContents inspectDatabaseFile(const QString& path);

struct RestoreResult
{
    QString backupPath; // the copy of the database as it was before
    DatabaseFileContents restored;
};

// Replaces the database by the copy at path: one import or restore at a time
// (ImportLock); the file must be a database of this program and not the
// database itself; the current database is copied first; the copy's content
// then replaces it in one step, the upgrade scripts bring it up to date and
// the shared queries are read again. Any failure before the last steps leaves
// the database as it was (AppError naming the cause).
RestoreResult restoreDatabase(TDM& dm, const QString& path);

// "Obnovi iz varnostne kopije": the file (the dialog opens in baza), what it
// holds with the question, then the restore and what became of it. False
// when the user stopped before anything was done.
bool RestoreFromBackup(TDM& dm);

// The question before a restore, with what the copy holds.
QString restoreQuestion(const QString& path, const DatabaseFileContents& contents);

} // namespace gibomer

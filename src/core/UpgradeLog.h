// What became of the upgrade scripts' failing statements: each is skipped so
// that the rest of the script still runs, written to a log in the data folder
// and shown to the user once.
#pragma once

#include <QList>
#include <QString>

namespace gibomer {

struct ScriptFailure
{
    QString script;    // "D0007.txt"
    QString statement; // as written in the script
    QString error;     // SQLite's message
};

// Whether the failure only says that what the statement makes is there
// already ("duplicate column name", "... already exists"): scripts are
// written to run again on a database that has their changes, so such a
// failure is logged but is nothing to tell the user about.
bool isAlreadyInPlace(const ScriptFailure& failure);

// Appends the failures to the log file (one line each: time, script,
// statement and error, tab-separated) and returns those the user has not
// been told about yet: real failures that no earlier line of the log holds.
// A log that cannot be written does not stop the start; the real failures
// are then all returned, so that the user hears of them.
QList<ScriptFailure> logScriptFailures(const QString& logFile, const QList<ScriptFailure>& failures);

// The message for the user: every script and statement that failed, and
// where the log is.
QString scriptFailureMessage(const QList<ScriptFailure>& failures, const QString& logFile);

} // namespace gibomer

// What start-up puts right after another program has worked on the database:
// indexes that disagree with their tables and name keys that disagree with
// the names.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace gibomer {

// Runs after the upgrade scripts. Rebuilds indexes that disagree with their
// tables, makes the connection keep the name keys, and sets the keys that do
// not match their names. Returns what the user should be told (nothing for
// keys that were merely missing), or an empty text. Throws AppError when the
// file is damaged beyond an index.
QString repairAfterOtherPrograms(const QSqlDatabase& db);

} // namespace gibomer

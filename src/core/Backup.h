// Backup copies of the database, written into baza before destructive work
// (emptying the database, replacing an imported school year, restoring an
// older copy), and the rule by which old copies are let go.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace gibomer {

class DataFolder;
class TDM;

// Writes baza/gmr-kopija-<yyyyMMdd-HHmmss>.mdb ("-2", "-3", ... when the name
// is taken), then lets go of old copies (pruneBackups), and returns the new
// copy's path. The copy is made by the database itself, so it is consistent
// while the connection is open. A copy that fails leaves no file behind and
// throws DbError naming the cause (a full disk, a protected folder).
QString backupDatabase(TDM& dm, const QDateTime& now = QDateTime::currentDateTime());

// backupDatabase for a step that deletes or replaces data: a failure throws
// AppError saying that nothing was deleted or replaced, and why.
QString backupBeforeReplacing(TDM& dm);

// Writes a consistent copy of the open database to path, which must not
// exist; on failure removes what was written and throws DbError.
void writeDatabaseCopy(const QSqlDatabase& db, const QString& path);

// The copies kept: the ten newest, and besides them the newest copy of each
// of the last 30 days before `now`. Older copies are deleted; files whose
// names are not those of our copies are never touched. Returns the names of
// the deleted copies.
QStringList pruneBackups(const DataFolder& folder, const QDateTime& now = QDateTime::currentDateTime());

inline constexpr int NewestBackupsKept = 10;
inline constexpr int DailyBackupDays = 30;

} // namespace gibomer

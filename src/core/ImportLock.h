// One import or restore at a time on a database, also across processes: a
// lock file beside the database, and a check that the database can be written
// at all before any work starts.
#pragma once

#include <QString>

namespace gibomer {

class Prompter;
class DataFolder;
class TDM;

inline const QString ImportRunningMessage =
    QStringLiteral("Na tej podatkovni bazi že poteka uvoz ali obnova podatkov (v drugem zagnanem programu "
                   "Gibomer ali v ukazu gibomer-cli). Počakajte, da se konča, in poskusite znova.");

class ImportLock
{
public:
    // Takes the lock of the folder's database. When another import holds it,
    // shows ImportRunningMessage and throws SilentAbort; a lock file that
    // cannot be written throws AppError. A holder in the same process shares
    // the lock (the command line takes it around work that takes it again).
    ImportLock(const DataFolder& folder, Prompter& prompter);
    // The same, and then refuses a database that is open only for reading
    // (AppError naming the cause), before anything is asked or written.
    explicit ImportLock(TDM& dm);
    ~ImportLock();
    ImportLock(const ImportLock&) = delete;
    ImportLock& operator=(const ImportLock&) = delete;

    // The lock file: the database's name with ".lock", in its folder.
    static QString lockFilePath(const DataFolder& folder);

private:
    QString m_path;
};

// Throws AppError when the database was opened only for reading (a
// write-protected file or folder): every write would fail.
void requireWritableDatabase(TDM& dm);

} // namespace gibomer

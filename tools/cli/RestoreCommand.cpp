// gibomer-cli restore: the database back from a backup copy, after the
// current one has been copied in its turn.
#include "Commands.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/ImportLock.h"
#include "core/Restore.h"

#include <QDir>
#include <QFileInfo>

namespace gibomer::cli {

// Replaces the database with a backup file; the current database is first copied aside, and its
// path is printed.
int restore(const QStringList& argList)
{
    const Arguments args = Arguments::parse(argList, withDatabaseOptions({}));
    // Exactly one positional argument is taken: the path of the backup.
    args.expectPositional(1, QStringLiteral("varnostna kopija baze"));
    const QString path = args.positional().front();
    // The file is checked before the lock is taken and the database opened.
    if (!QFileInfo(path).isFile())
        throw AppError(QStringLiteral("Datoteka %1 ne obstaja.").arg(QDir::toNativeSeparators(path)));
    CliPrompter prompter;
    // The lock on the data folder lives until the function returns; being made before the
    // database, it is released after the database object is destroyed.
    const ImportLock lock(foldersOf(args).data, prompter);
    const std::unique_ptr<TDM> dm = openDatabase(args, prompter);
    // The result holds what the restored file contains and where the previous database was copied.
    const RestoreResult result = restoreDatabase(*dm, path);
    const DatabaseFileContents& c = result.restored;
    printOut(QStringLiteral("Podatkovna baza je obnovljena iz %1: šola %2, učencev %3, oddelkov %4, vrstic "
                            "rezultatov %5, šolska leta %6-%7.")
                 .arg(QDir::toNativeSeparators(path), c.school)
                 .arg(c.pupils)
                 .arg(c.classes)
                 .arg(c.results)
                 .arg(c.firstYear)
                 .arg(c.lastYear));
    // The path of the copy is printed so the previous database can be restored in its turn.
    printOut(QStringLiteral("Baza, kakršna je bila pred obnovo: %1")
                 .arg(QDir::toNativeSeparators(result.backupPath)));
    return ExitOk;
}

} // namespace gibomer::cli

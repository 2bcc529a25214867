#include "core/Backup.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace gibomer {

namespace {

const QString BackupStem = QStringLiteral("gmr-kopija-");

struct BackupCopy
{
    QString name;
    QDateTime made;
    int number = 1; // the "-2", "-3" of copies made in the same second
};

std::vector<BackupCopy> backupCopies(const DataFolder& folder)
{
    static const QRegularExpression pattern(QStringLiteral("^gmr-kopija-(\\d{8}-\\d{6})(?:-(\\d+))?\\.mdb$"));
    std::vector<BackupCopy> copies;
    for (const QString& name : QDir(folder.baza()).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QDateTime made = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
        if (made.isValid())
            copies.push_back({name, made, match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()});
    }
    // Newest first.
    std::sort(copies.begin(), copies.end(), [](const BackupCopy& a, const BackupCopy& b) {
        return a.made != b.made ? a.made > b.made : a.number > b.number;
    });
    return copies;
}

} // namespace

void writeDatabaseCopy(const QSqlDatabase& db, const QString& path)
{
    try {
        execSql(db, QStringLiteral("VACUUM INTO :p1"), {{QStringLiteral(":p1"), path}});
    } catch (const DbError&) {
        // A half-written or empty copy would pass for a backup.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        throw;
    }
}

QString backupDatabase(TDM& dm, const QDateTime& now)
{
    const QString stem = BackupStem + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = dm.dataFolder().bazaFile(stem + QStringLiteral(".mdb"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dm.dataFolder().bazaFile(stem + QStringLiteral("-%1.mdb").arg(n));
    writeDatabaseCopy(dm.db(), path);
    pruneBackups(dm.dataFolder(), now);
    return path;
}

QString backupBeforeReplacing(TDM& dm)
{
    try {
        return backupDatabase(dm);
    } catch (const DbError& error) {
        throw AppError(
            QStringLiteral("Varnostne kopije podatkovne baze ni bilo mogoče narediti, zato ni bilo nič "
                           "zbrisano ali zamenjano. %1")
                .arg(error.message()),
            error.details());
    }
}

QStringList pruneBackups(const DataFolder& folder, const QDateTime& now)
{
    const std::vector<BackupCopy> copies = backupCopies(folder);
    std::set<QDate> daysKept;
    QStringList deleted;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const QDate day = copies[i].made.date();
        const bool recentDay = day > now.date().addDays(-DailyBackupDays) && day <= now.date();
        const bool firstOfDay = daysKept.insert(day).second;
        if (int(i) < NewestBackupsKept || (recentDay && firstOfDay))
            continue;
        if (QFile::remove(folder.bazaFile(copies[i].name)))
            deleted << copies[i].name;
    }
    return deleted;
}

} // namespace gibomer

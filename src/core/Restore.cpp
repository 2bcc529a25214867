#include "core/Restore.h"

#include "core/Backup.h"
#include "core/DataModule.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/ImportLock.h"
#include "core/Prompter.h"
#include "core/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace gibomer {

namespace {

QString notOurs(const QString& path, const QString& why)
{
    return QStringLiteral("Datoteka %1 ni podatkovna baza programa Gibomer (%2). Podatkovna baza ni bila "
                          "spremenjena.")
        .arg(QDir::toNativeSeparators(path), why);
}

// A connection of its own, only for reading, closed however the inspection ends.
class ReadOnlyConnection
{
public:
    explicit ReadOnlyConnection(const QString& path)
        : m_name(QStringLiteral("inspect-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_opened = m_db.open();
    }
    ~ReadOnlyConnection()
    {
        m_db = QSqlDatabase();
        closeDatabase(m_name);
    }
    ReadOnlyConnection(const ReadOnlyConnection&) = delete;
    ReadOnlyConnection& operator=(const ReadOnlyConnection&) = delete;

    bool isOpen() const { return m_opened; }
    const QSqlDatabase& db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
    bool m_opened = false;
};

bool hasColumn(const QSqlDatabase& db, const QString& table, const QString& column)
{
    return db.record(table).indexOf(column) >= 0;
}

} // namespace

DatabaseFileContents inspectDatabaseFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Datoteke %1 ni mogoče odpreti.").arg(QDir::toNativeSeparators(path)));
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        throw AppError(notOurs(path, QStringLiteral("ni datoteka SQLite")));
    file.close();

    const ReadOnlyConnection connection(path);
    if (!connection.isOpen())
        throw AppError(notOurs(path, QStringLiteral("ni je mogoče odpreti")));
    const QSqlDatabase& db = connection.db();
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() ||
        check.value(0).toString() != QLatin1String("ok"))
        throw AppError(notOurs(path, QStringLiteral("datoteka je poškodovana")));
    for (const char* table : {"T_NASTAVITVE", "T_UCENEC", "T_MERITEV", "T_VREDNOST"}) {
        if (!db.tables().contains(QLatin1String(table), Qt::CaseInsensitive))
            throw AppError(notOurs(path, QStringLiteral("manjka tabela %1").arg(QLatin1String(table))));
    }
    if (!hasColumn(db, QStringLiteral("T_NASTAVITVE"), QStringLiteral("VERZIJA")) ||
        !hasColumn(db, QStringLiteral("T_MERITEV"), QStringLiteral("LETO_MERITVE")))
        throw AppError(notOurs(path, QStringLiteral("tabele nimajo stolpcev programa")));

    DatabaseFileContents contents;
    try {
        QSqlQuery settings = execSql(db, QStringLiteral("SELECT * FROM T_NASTAVITVE"));
        if (settings.next()) {
            contents.verzija = settings.value(QStringLiteral("VERZIJA")).toInt();
            if (settings.record().indexOf(QStringLiteral("NAZIV")) >= 0)
                contents.school = settings.value(QStringLiteral("NAZIV")).toString();
        }
        contents.pupils = scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_UCENEC")).toInt();
        contents.results = scalar(db, QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt();
        QSqlQuery classes = execSql(
            db, QStringLiteral("SELECT COUNT(*), MIN(LETO_MERITVE), MAX(LETO_MERITVE) FROM T_MERITEV"));
        classes.next();
        contents.classes = classes.value(0).toInt();
        contents.firstYear = classes.value(1).toInt();
        contents.lastYear = classes.value(2).toInt();
    } catch (const DbError& error) {
        throw AppError(notOurs(path, error.message()), error.details());
    }
    return contents;
}

RestoreResult restoreDatabase(TDM& dm, const QString& path)
{
    const ImportLock lock(dm);
    const QString database = QFileInfo(dm.dataFolder().databaseFile()).canonicalFilePath();
    if (QFileInfo(path).canonicalFilePath() == database)
        throw AppError(QStringLiteral("Datoteka %1 je podatkovna baza, ki jo program uporablja; izberite "
                                      "varnostno kopijo.")
                           .arg(QDir::toNativeSeparators(path)));
    RestoreResult result;
    result.restored = inspectDatabaseFile(path);
    result.backupPath = backupBeforeReplacing(dm);
    dm.closeSharedQueries();
    try {
        replaceContentFrom(dm.db(), path);
    } catch (const DbError& error) {
        dm.reloadAfterReplace();
        throw AppError(QStringLiteral("Podatkovne baze ni bilo mogoče obnoviti; ostala je, kot je bila. %1")
                           .arg(error.message()),
                       error.details());
    }
    dm.reloadAfterReplace();
    return result;
}

QString restoreQuestion(const QString& path, const DatabaseFileContents& c)
{
    const QString years = c.classes == 0 ? QStringLiteral("brez šolskih let")
                          : c.firstYear == c.lastYear
                              ? QStringLiteral("šolsko leto %1/%2").arg(c.firstYear - 1).arg(c.firstYear)
                              : QStringLiteral("šolska leta od %1/%2 do %3/%4")
                                    .arg(c.firstYear - 1)
                                    .arg(c.firstYear)
                                    .arg(c.lastYear - 1)
                                    .arg(c.lastYear);
    return QStringLiteral("Podatkovno bazo želite zamenjati s kopijo %1?\n\n"
                          "Kopija: %2, %3 učencev, %4 oddelkov, %5 vrstic rezultatov, %6.\n"
                          "Trenutna baza bo prej shranjena kot nova varnostna kopija, tako da se lahko "
                          "vrnete tudi k njej.")
        .arg(QFileInfo(path).fileName(),
             c.school.isEmpty() ? QStringLiteral("šola brez imena") : QStringLiteral("šola ") + c.school)
        .arg(c.pupils)
        .arg(c.classes)
        .arg(c.results)
        .arg(years);
}

bool RestoreFromBackup(TDM& dm)
{
    Prompter& prompter = dm.prompter();
    const QString path = prompter.openFile(QStringLiteral("Obnovi iz varnostne kopije"), dm.dataFolder().baza(),
                                           QStringLiteral("Varnostne kopije baze (gmr-kopija-*.mdb);;"
                                                          "Podatkovne baze (*.mdb);;Vse datoteke (*)"));
    if (path.isEmpty())
        return false;
    DatabaseFileContents contents;
    try {
        contents = inspectDatabaseFile(path);
    } catch (const AppError& error) {
        abortWithMessage(prompter, error.message());
    }
    if (!prompter.confirm(restoreQuestion(path, contents)))
        return false;
    const RestoreResult result = restoreDatabase(dm, path);
    prompter.message(QStringLiteral("Podatkovna baza je obnovljena iz kopije %1.\nBaza, kakršna je bila pred "
                                    "obnovo, je shranjena kot %2.")
                         .arg(QFileInfo(path).fileName(), QFileInfo(result.backupPath).fileName()));
    return true;
}

} // namespace gibomer

// The way back from a backup copy: what comes back, the copy of the current
// database made first, the upgrade of an older copy, and files that are not
// copies of this program's database, which replace nothing.
#include "core/Backup.h"
#include "core/Errors.h"
#include "core/Restore.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

QStringList backups(const TestSchool& school)
{
    return QDir(school.folder.baza()).entryList({QStringLiteral("gmr-kopija-*.mdb")}, QDir::Files);
}

// Changes a copy through a connection of its own.
void changeCopy(const QString& path, const QString& sql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        execSql(db, sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
}

} // namespace

TEST(Restore, BringsBackTheCopyAfterCopyingTheCurrentDatabase)
{
    TestSchool school;
    school.exec(QStringLiteral("UPDATE T_NASTAVITVE SET NAZIV='OŠ Prej'"));
    school.results(school.pupil({.priimek = QStringLiteral("STAR")}), school.group({.leto = 2019}));
    const int version = school.value(QStringLiteral("SELECT VERZIJA FROM T_NASTAVITVE")).toInt();
    const QString copy = backupDatabase(*school.dm);
    // The copy is of an older version: the upgrade scripts run on it again.
    changeCopy(copy, QStringLiteral("UPDATE T_NASTAVITVE SET VERZIJA=1"));
    school.pupil({.priimek = QStringLiteral("NOV")});
    school.exec(QStringLiteral("UPDATE T_NASTAVITVE SET NAZIV='OŠ Potem'"));

    const DatabaseFileContents contents = inspectDatabaseFile(copy);
    EXPECT_EQ(contents.school, QStringLiteral("OŠ Prej"));
    EXPECT_EQ(contents.pupils, 1);
    EXPECT_EQ(contents.classes, 1);
    EXPECT_EQ(contents.results, 1);
    EXPECT_EQ(contents.firstYear, 2019);
    EXPECT_TRUE(restoreQuestion(copy, contents).contains(QStringLiteral("1 učencev")));

    const RestoreResult result = restoreDatabase(*school.dm, copy);
    EXPECT_EQ(school.count(QStringLiteral("T_UCENEC")), 1);
    EXPECT_EQ(school.dm->A_NASTAVITVE().field(QStringLiteral("NAZIV")).toString(), QStringLiteral("OŠ Prej"));
    EXPECT_EQ(school.value(QStringLiteral("SELECT VERZIJA FROM T_NASTAVITVE")).toInt(), version);
    EXPECT_TRUE(QFileInfo::exists(copy));
    // The database as it was before the restore is a copy of its own.
    EXPECT_EQ(inspectDatabaseFile(result.backupPath).pupils, 2);
    EXPECT_EQ(inspectDatabaseFile(result.backupPath).school, QStringLiteral("OŠ Potem"));
    // And the restored database is used as before.
    school.pupil({.priimek = QStringLiteral("PO OBNOVI")});
    EXPECT_EQ(school.count(QStringLiteral("T_UCENEC")), 2);
    EXPECT_FALSE(school.dm->A_VREDNOTENJE().isEmpty());
}

// Each is refused with a reason before any copy is made or anything replaced.
TEST(Restore, FilesThatAreNotCopiesOfTheDatabaseReplaceNothing)
{
    TestSchool school;
    school.pupil();
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    };
    const QString other = dir.filePath(QStringLiteral("drugo.mdb"));
    changeCopy(other, QStringLiteral("CREATE TABLE T_UCENEC (ID_UCENEC INTEGER)"));
    QString damaged = backupDatabase(*school.dm);
    QFile::rename(damaged, dir.filePath(QStringLiteral("poskodovana.mdb")));
    damaged = dir.filePath(QStringLiteral("poskodovana.mdb"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(2048);
        file.write(QByteArray(4096, '\x5A'));
    }
    const struct
    {
        QString path;
        const char* reason;
    } cases[] = {
        {write(QStringLiteral("besedilo.mdb"), "Priimek;Ime\r\n"), "ni datoteka SQLite"},
        {write(QStringLiteral("prazna.mdb"), QByteArray()), "ni datoteka SQLite"},
        {other, "manjka tabela T_NASTAVITVE"},
        {damaged, "poškodovana"},
        {dir.filePath(QStringLiteral("ni.mdb")), "ni mogoče odpreti"},
        {school.folder.folders().data.databaseFile(), "ki jo program uporablja"},
    };
    for (const auto& c : cases) {
        try {
            restoreDatabase(*school.dm, c.path);
            ADD_FAILURE() << "restored from " << c.path.toStdString();
        } catch (const AppError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.reason)))
                << c.path.toStdString() << ": " << error.message().toStdString();
        }
        EXPECT_EQ(school.count(QStringLiteral("T_UCENEC")), 1);
        EXPECT_TRUE(backups(school).isEmpty()) << c.path.toStdString();
    }
}

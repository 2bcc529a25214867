// The data module: upgrade loop, script runner and identifiers.
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Sql.h"
#include "support/TestData.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Reads VERZIJA from the single settings row as an int; a NULL value becomes 0 through toInt.
int verzija(TDM& dm)
{
    return scalar(dm.db(), QStringLiteral("SELECT VERZIJA FROM T_NASTAVITVE")).toInt();
}

// A script that records its own run in a table and sets VERZIJA to n.
QByteArray markerScript(int n)
{
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS RUNS (N INTEGER)\n/*\nINSERT INTO RUNS VALUES (%1)\n/*\n"
               "UPDATE T_NASTAVITVE SET VERZIJA=%1\n/*\n")
        .arg(n)
        .toUtf8();
}

// Lists the numbers recorded in RUNS in insertion order (rowid), so a test sees both which marker
// scripts ran and in what order. If RUNS does not exist, exec fails and next() yields nothing, so
// the list is empty.
QList<int> runs(TDM& dm)
{
    QList<int> result;
    QSqlQuery q(dm.db());
    q.exec(QStringLiteral("SELECT N FROM RUNS ORDER BY rowid"));
    while (q.next())
        result << q.value(0).toInt();
    return result;
}

} // namespace

// A new test folder has no database, so opening the module creates it and runs the shipped
// scripts. Afterwards every table exists and there is exactly one settings row.
TEST(Upgrade, FreshDatabaseGetsEveryTableAndVersion)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    auto dm = folder.openDataModule(prompter);
    for (const char* table :
         {"T_UCENEC", "T_MERITEV", "T_VREDNOST", "T_NASTAVITVE", "T_VREDNOTENJE", "T_REFERENCNE"}) {
        EXPECT_TRUE(dm->db().tables().contains(QString::fromLatin1(table), Qt::CaseInsensitive)) << table;
    }
    // Only a lower bound is checked, because the exact number depends on which scripts are
    // shipped.
    EXPECT_GE(verzija(*dm), 2);
    EXPECT_EQ(scalar(dm->db(), QStringLiteral("SELECT COUNT(*) FROM T_NASTAVITVE")).toInt(), 1);
    // The columns are checked through the A_NASTAVITVE dataset, so they must be loaded there as
    // well as exist in the table.
    for (const char* column : {"VERZIJA", "GESLo", "SOLA_SIFRA", "NAZIV", "NASLOV", "POSTA", "KRAJ",
                               "PRIKAZUJREFERENCNE", "PRILAGODIGRAF", "OPOMBE"}) {
        EXPECT_TRUE(dm->A_NASTAVITVE().hasField(QString::fromLatin1(column))) << column;
    }
}

// The first start records the shipped number. A script numbered one past it is then placed where
// the loop looks. The second start must run it exactly once. The third start must run nothing,
// because VERZIJA has reached its number.
TEST(Upgrade, SecondStartRunsNothingAndANewScriptRunsOnce)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    int shipped = 0;
    {
        auto dm = folder.openDataModule(prompter);
        shipped = verzija(*dm);
    }
    // The script goes into program/baza under the name TDM::scriptName gives for that number.
    folder.writeFile(QStringLiteral("program/baza/") + TDM::scriptName(shipped + 1),
                     markerScript(shipped + 1));
    {
        auto dm = folder.openDataModule(prompter);
        // RUNS holds only shipped+1, so the shipped scripts did not run again at this start.
        EXPECT_EQ(runs(*dm), QList<int>{shipped + 1});
        EXPECT_EQ(verzija(*dm), shipped + 1);
    }
    // Third start: RUNS still has its single entry.
    auto dm = folder.openDataModule(prompter);
    EXPECT_EQ(runs(*dm), QList<int>{shipped + 1});
}

// With VERZIJA at shipped+2, the loop asks next for shipped+3. Scripts shipped+3 and shipped+4
// run. shipped+5 is absent, so the loop stops there, and shipped+6 never runs although its file
// exists.
TEST(Upgrade, StopsAtTheFirstMissingNumber)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    int shipped = 0;
    {
        auto dm = folder.openDataModule(prompter);
        shipped = verzija(*dm);
        // The version is bound as the named parameter :v.
        execSql(dm->db(), QStringLiteral("UPDATE T_NASTAVITVE SET VERZIJA=:v"), {{":v", shipped + 2}});
    }
    // VERZIJA is shipped+2: the next two run, the one after the gap does not.
    for (int n : {shipped + 3, shipped + 4, shipped + 6})
        folder.writeFile(QStringLiteral("program/baza/") + TDM::scriptName(n), markerScript(n));
    auto dm = folder.openDataModule(prompter);
    EXPECT_EQ(runs(*dm), (QList<int>{shipped + 3, shipped + 4}));
}

// After VERZIJA is nulled and T_REFERENCNE dropped, the next start must upgrade from the first
// script. The table check passes only if a script that creates T_REFERENCNE runs again.
TEST(Upgrade, NullVersionStartsWithTheFirstScript)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    {
        auto dm = folder.openDataModule(prompter);
        execSql(dm->db(), QStringLiteral("UPDATE T_NASTAVITVE SET VERZIJA=NULL"));
        execSql(dm->db(), QStringLiteral("DROP TABLE T_REFERENCNE"));
    }
    auto dm = folder.openDataModule(prompter);
    EXPECT_TRUE(dm->db().tables().contains(QStringLiteral("T_REFERENCNE")));
    EXPECT_GE(verzija(*dm), 2);
}

// A database is built by hand whose T_NASTAVITVE has no VERZIJA column and holds one row.
TEST(Upgrade, DatabaseWithoutVersionColumnRunsOnlyTheFirstScript)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    {
        // A separate named connection, so it can be removed by that name once the block ends.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(folder.folders().data.databaseFile());
        ASSERT_TRUE(raw.open());
        QSqlQuery(raw).exec(QStringLiteral("CREATE TABLE T_NASTAVITVE (GESLo TEXT, NAZIV TEXT)"));
        QSqlQuery(raw).exec(QStringLiteral("INSERT INTO T_NASTAVITVE (NAZIV) VALUES ('OŠ Test')"));
        raw.close();
    }
    // removeDatabase is called outside the block, after the QSqlDatabase copy `raw` is destroyed;
    // Qt warns and keeps the connection while a copy is still alive.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    {
        auto dm = folder.openDataModule(prompter);
        // After the first start VERZIJA is 1: only the first script ran, and the existing row's
        // NAZIV survived it.
        EXPECT_EQ(verzija(*dm), 1);
        EXPECT_EQ(dm->A_NASTAVITVE().field(QStringLiteral("NAZIV")).toString(), QStringLiteral("OŠ Test"));
        EXPECT_FALSE(dm->db().tables().contains(QStringLiteral("RUNS")));
    }
    // The second start carries on from 1 with the remaining scripts.
    auto dm = folder.openDataModule(prompter);
    EXPECT_GE(verzija(*dm), 2);
}

// The same kind of unversioned database, but with D0001.txt removed from program/baza, so the
// upgrade must fail with IoError instead of going on.
TEST(Upgrade, MissingFirstScriptOnUnversionedDatabaseIsAnError)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw2"));
        raw.setDatabaseName(folder.folders().data.databaseFile());
        ASSERT_TRUE(raw.open());
        QSqlQuery(raw).exec(QStringLiteral("CREATE TABLE T_NASTAVITVE (GESLo TEXT)"));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw2"));
    folder.removeFile(QStringLiteral("program/baza/D0001.txt"));
    // The module is built directly rather than through openDataModule, so the throw from
    // DataModuleCreate reaches EXPECT_THROW.
    TDM dm(folder.folders(), prompter);
    EXPECT_THROW(dm.DataModuleCreate({}), IoError);
}

TEST(Database, NotAnSqliteFileIsRefusedAndLeftAlone)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    // The length is given explicitly because the bytes contain NULs; built from the char pointer
    // alone, the array would end at the first NUL.
    const QByteArray accessHeader("\x00\x01\x00\x00Standard Jet DB\x00", 20);
    // Padding after the header gives the file some size beyond those 20 bytes.
    folder.writeFile(QStringLiteral("data/baza/gmr.mdb"), accessHeader + QByteArray(2000, 'x'));
    TDM dm(folder.folders(), prompter);
    try {
        dm.DataModuleCreate({});
        FAIL() << "opened a file that is not SQLite";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("gmr.mdb"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("ni podatkovna baza SQLite")));
    }
    // The first 20 bytes are unchanged after the refusal, so the file was neither overwritten nor
    // turned into a new database.
    QFile file(folder.folders().data.databaseFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(20), accessHeader);
}

// A valid database is made and closed. Then everything past the first 1024 bytes is overwritten
// with 0xff, leaving the file's start intact. Opening it again must throw AppError.
TEST(Database, DamagedFileIsRefused)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    {
        auto dm = folder.openDataModule(prompter);
    }
    QFile file(folder.folders().data.databaseFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(1024);
    // size()-1024 bytes are written from offset 1024, so the write ends exactly at the old end and
    // the file keeps its length.
    file.write(QByteArray(file.size() - 1024, '\xff'));
    file.close();
    TDM dm(folder.folders(), prompter);
    EXPECT_THROW(dm.DataModuleCreate({}), AppError);
}

TEST(Database, LockedFileIsRefused)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    auto first = folder.openDataModule(prompter);
    // The first module holds an exclusive lock on the file while the second tries to open it.
    execSql(first->db(), QStringLiteral("BEGIN EXCLUSIVE"));
    TDM second(folder.folders(), prompter);
    try {
        second.DataModuleCreate({});
        FAIL() << "opened a locked database";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("zaklenjena"))) << e.message().toStdString();
    }
    // Releases the lock before `first` is destroyed.
    execSql(first->db(), QStringLiteral("ROLLBACK"));
}

// Each case empties S, runs its script, then compares the rows inserted and the number of failures
// RunScript returns.
TEST(RunScript, SeparatorRules)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    auto dm = folder.openDataModule(prompter);
    execSql(dm->db(), QStringLiteral("CREATE TABLE S (V INTEGER)"));
    struct Case
    {
        const char* script;
        QList<int> expected;
        // Cases that list no failure count expect none.
        int failures = 0;
    } cases[] = {
        {"INSERT INTO S VALUES (1)\r\n/*\r\nINSERT INTO S VALUES (2)\r\n/*", {1, 2}},
        {"INSERT INTO S VALUES (1)\r\n/*\r\nINSERT INTO S VALUES (2)\r\n", {1}}, // last statement lost
        {"INSERT INTO S VALUES (1)", {}},                                        // no separator: nothing
        {"INSERT INTO NOPE VALUES (1)/*INSERT INTO S VALUES (3)/*", {3}, 1},     // an error does not stop
        {"/*INSERT INTO S VALUES (4)/*\r\n-- a comment\r\n/*", {4}}, // empty statements are no failures
        {"INSERT INTO S VALUES (5)\r\n/*\r\nINSERT INTO S VALUES (6)/*trailing", {5, 6}},
    };
    for (const Case& c : cases) {
        execSql(dm->db(), QStringLiteral("DELETE FROM S"));
        // The returned list has one entry per failed statement; its size is compared with the
        // case's count.
        const auto failures = dm->RunScript(QString::fromLatin1(c.script), QStringLiteral("D0099.txt"));
        EXPECT_EQ(failures.size(), c.failures) << c.script;
        QList<int> got;
        QSqlQuery q(dm->db());
        q.exec(QStringLiteral("SELECT V FROM S ORDER BY rowid"));
        while (q.next())
            got << q.value(0).toInt();
        EXPECT_EQ(got, c.expected) << c.script;
    }
}

// A script whose index cannot be built over the data already stored: the
// rest of the script runs, the failure is logged and shown once, also when
// the script (which here never sets its number) runs again at the next start.
TEST(RunScript, FailingUpgradeStatementIsLoggedAndShownOnce)
{
    // Two pupils with the same surname make the script's unique index fail. The script never sets
    // VERZIJA, so the next start runs it again.
    TestFolder folder;
    ScriptedPrompter prompter;
    int next = 0;
    {
        auto dm = folder.openDataModule(prompter);
        // One past the current version, so the upgrade loop picks this script up at the next
        // start.
        next = dm->A_NASTAVITVE().field(QStringLiteral("VERZIJA")).toInt() + 1;
        for (int id : {1, 2})
            execSql(dm->db(),
                    QStringLiteral("INSERT INTO T_UCENEC (ID_UCENEC, PRIIMEK) VALUES (:id, 'Košir')"),
                    {{":id", id}});
    }
    const QString script = TDM::scriptName(next);
    folder.writeFile(QStringLiteral("program/baza/") + script,
                     "CREATE UNIQUE INDEX IX_ENKRAT ON T_UCENEC (PRIIMEK)\n/*\n"
                     "ALTER TABLE T_UCENEC ADD COLUMN NOVO INTEGER\n/*\n");

    ScriptedPrompter first;
    // Lets messages containing this text through; they are recorded in `asked`.
    first.allowMessages(QStringLiteral("Posodobitev baze ni v celoti uspela"));
    {
        auto dm = folder.openDataModule(first);
        // The ALTER after the failed CREATE INDEX still ran.
        EXPECT_TRUE(scalar(dm->db(), QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('T_UCENEC') "
                                                    "WHERE name='NOVO'"))
                        .toBool());
    }
    // Exactly one message for the whole failed script, with its name, the statement, SQLite's
    // error and the log's name.
    ASSERT_EQ(first.asked.size(), 1) << first.asked.join(u'|').toStdString();
    EXPECT_TRUE(first.asked[0].contains(script + QStringLiteral(": CREATE UNIQUE INDEX IX_ENKRAT")));
    EXPECT_TRUE(first.asked[0].contains(QStringLiteral("UNIQUE constraint failed")));
    EXPECT_TRUE(first.asked[0].contains(QStringLiteral("nadgradnja.log")));

    // At the rerun the same failure must not be shown again.
    ScriptedPrompter second; // fails the test on any message
    const auto again = folder.openDataModule(second);

    QFile log(folder.baza() + QStringLiteral("/nadgradnja.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // Both starts wrote the failed index statement to the log: once at the first start and once at
    // the rerun.
    EXPECT_EQ(logged.count(QStringLiteral("IX_ENKRAT")), 2);                     // both starts are logged
    // At the rerun the ALTER fails too, because the first start already added NOVO.
    EXPECT_TRUE(logged.contains(QStringLiteral("duplicate column name: NOVO"))); // the second start's rerun
}

// NextId is the largest stored ID plus one, and 1 on an empty table. With {1, 2, 7} it gives 8.
// Once 7 is deleted, the largest is 2, so it gives 3: no earlier value is remembered.
TEST(NextId, LargestPlusOne)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    auto dm = folder.openDataModule(prompter);
    EXPECT_EQ(dm->NextId(QStringLiteral("ID_UCENEC"), QStringLiteral("T_UCENEC")), 1);
    for (int id : {1, 2, 7})
        execSql(dm->db(), QStringLiteral("INSERT INTO T_UCENEC (ID_UCENEC) VALUES (:id)"), {{":id", id}});
    EXPECT_EQ(dm->NextId(QStringLiteral("ID_UCENEC"), QStringLiteral("T_UCENEC")), 8);
    execSql(dm->db(), QStringLiteral("DELETE FROM T_UCENEC WHERE ID_UCENEC=7"));
    EXPECT_EQ(dm->NextId(QStringLiteral("ID_UCENEC"), QStringLiteral("T_UCENEC")), 3);
}

// DataModuleCreate takes a callback that asks for the password. With an empty GESLo it is never
// called. After GESLo is set to 'x', the next start calls it once. There the callback returns no
// value, as if the user cancelled, so DataModuleCreate returns false.
TEST(Settings, EmptyPasswordNeverAsks)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    int asked = 0;
    {
        TDM dm(folder.folders(), prompter);
        EXPECT_TRUE(
            dm.DataModuleCreate([&] { return ++asked, std::optional<QString>(QStringLiteral("x")); }));
        EXPECT_EQ(asked, 0);
        execSql(dm.db(), QStringLiteral("UPDATE T_NASTAVITVE SET GESLo='x'"));
    }
    TDM dm(folder.folders(), prompter);
    EXPECT_FALSE(dm.DataModuleCreate([&] { return ++asked, std::optional<QString>(); }));
    EXPECT_EQ(asked, 1);
}

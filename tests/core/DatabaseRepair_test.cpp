// The database and the stock sqlite3 tool agree: a file made by the program
// passes the tool's integrity check, the tool's REINDEX and VACUUM change no
// answer, and what the tool changes by hand is noticed and put right at the
// next start. Also the upgrade of a database made before the name keys.
#include "core/DataModule.h"
#include "core/Database.h"
#include "core/Formats.h"
#include "core/Progress.h"
#include "core/Sql.h"
#include "core/TextKeys.h"
#include "exchange/ArchiveImport.h"
#include "exchange/ImportEngine.h"
#include "records/PupilEntry.h"
#include "support/TestData.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// The password of the sola-lipa.zip fixture, passed to ImportArchive.
const QString ArchivePassword = QStringLiteral("telovadba");

// Fixtures are found under tests/core/fixtures in the source tree.
QString fixture(const QString& name)
{
    return sourcePath(QStringLiteral("tests/core/fixtures/") + name);
}

// Runs the stock sqlite3 program on the file; its output without the last line break.
QString sqliteShell(const QString& file, const QString& sql)
{
    // findExecutable searches PATH and returns an empty string when sqlite3 is not found. The test
    // then records a failure and returns an empty result, so the comparisons that follow fail
    // instead of crashing.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "the sqlite3 program is missing (scripts/setup.sh installs it)";
        return {};
    }
    QProcess shell;
    // In -batch mode the shell runs the SQL argument's statements in order against the file. It
    // prints each row with columns joined by "|".
    shell.start(program, {QStringLiteral("-batch"), file, sql});
    // Waits at most 60 seconds; a failing exit code shows the tool's standard error.
    shell.waitForFinished(60000);
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    // trimmed() removes whitespace at both ends of the output, not only the final line break.
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

// Every pupil as "id|surname|first name|birth date|sex|entered by hand", by id.
QString pupilRows(const QString& file)
{
    // A text snapshot of every pupil, compared before and after the program or the tool touches
    // the file.
    return sqliteShell(file, QStringLiteral("SELECT ID_UCENEC,PRIIMEK,IME,ROJSTVO,SPOL,VNOS FROM T_UCENEC "
                                            "ORDER BY ID_UCENEC"));
}

QString groupAndResultRows(const QString& file)
{
    // Two statements in one run; their outputs follow one another, groups first, then results.
    return sqliteShell(file,
                       QStringLiteral("SELECT ID_MERITEV,ID_SOLA,LETO_MERITVE,RAZRED,ODDELEK,VRSTA "
                                      "FROM T_MERITEV ORDER BY ID_MERITEV;"
                                      "SELECT ID_VREDNOST,ID_UCENEC,ID_MERITEV,ATV,ATVT,XT FROM T_VREDNOST "
                                      "ORDER BY ID_UCENEC,ID_MERITEV"));
}

// Surname, first name and birth date together are what FindPupil takes to look up one pupil.
struct Name
{
    const char* priimek;
    const char* ime;
    QDate born;
};

// Pupils of sola-lipa.zip and the two entered by hand, each spelt in another
// letter case than stored.
const Name OtherSpellings[] = {
    {"šb", "ana", {2012, 4, 3}},      {"ŠA", "ANA", {2012, 6, 5}},        {"žužek", "eva", {2012, 8, 7}},
    {"CERAR", "JAN", {2012, 1, 9}},   {"ČEH", "tim", {2012, 2, 10}},      {"ćosić", "ivan", {2012, 3, 11}},
    {"đurić", "nina", {2012, 5, 13}}, {"ŠUŠTAR", "EVA", {2012, 7, 15}},   {"Džafić", "Edin", {2012, 10, 18}},
    {"košir", "žiga", {2012, 11, 2}}, {"Đurđević", "Ana", {2012, 11, 2}},
};

// A program folder where the archive has been imported and pupils entered by
// hand; the program is then closed, as before another program opens the file.
struct ImportedSchool : TestSchool
{
    // Initialised from `folder`, which belongs to the TestSchool base and so already exists.
    QString file = folder.folders().data.databaseFile();

    ImportedSchool() : TestSchool(TestFolder::Norms::Default)
    {
        // The archive is imported first. Then two pupils are added through the entry form, which
        // is attached and shown first.
        importArchive(*dm);
        PupilEntry entry(*dm);
        entry.attach();
        entry.show();
        for (const auto& [priimek, ime] : {std::pair("KOŠIR", "ŽIGA"), std::pair("ĐURĐEVIĆ", "ANA")}) {
            entry.addPupil();
            // The new pupil's row is filled in on A_VNOSU and stored with post().
            Dataset& pupils = dm->A_VNOSU();
            pupils.setField(QStringLiteral("PRIIMEK"), QString::fromUtf8(priimek));
            pupils.setField(QStringLiteral("IME"), QString::fromUtf8(ime));
            pupils.setField(QStringLiteral("ROJSTVO"), QStringLiteral("2012-11-02"));
            pupils.post();
        }
        // Closing the module leaves the file to another program.
        dm.reset();
    }
    // Starts the program again.
    void restart() { dm = folder.openDataModule(prompter); }
    // A second import of the same archive asks the user to confirm each year it replaces.
    void importArchive(TDM& dm) const
    {
        NoProgress progress;
        ImportArchive(dm, fixture(QStringLiteral("sola-lipa.zip")), ArchivePassword, progress);
    }
    // Each of OtherSpellings, found by the import's lookup.
    QList<int> foundPupils(TDM& dm) const
    {
        // FindPupil gives 0 for a name it cannot find, which the tests below rely on.
        QList<int> ids;
        for (const Name& n : OtherSpellings)
            ids << FindPupil(dm, QString::fromUtf8(n.priimek), QString::fromUtf8(n.ime),
                             serialFromDate(n.born));
        return ids;
    }
};

} // namespace

TEST(StockSqlite, ChecksRebuildsAndVacuumsWithoutChangingAnAnswer)
{
    // Restarting before the lookups shows that the keys survive a close and reopen.
    ImportedSchool school;
    school.restart();
    const QList<int> before = school.foundPupils(*school.dm);
    const int pupils = school.count(QStringLiteral("T_UCENEC"));
    school.dm.reset();
    // The fixture's pupils plus the two entered by hand.
    EXPECT_EQ(pupils, 15);
    EXPECT_FALSE(before.contains(0));
    // Each spelling finds a different pupil, so letter case never merges two pupils.
    EXPECT_EQ(QSet<int>(before.begin(), before.end()).size(), before.size());

    // The tool's integrity check, REINDEX and VACUUM all agree with the file as the program wrote
    // it.
    EXPECT_EQ(sqliteShell(school.file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    sqliteShell(school.file, QStringLiteral("REINDEX; VACUUM;"));
    EXPECT_EQ(sqliteShell(school.file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

    // The prompter expects no message, so any startup message fails the test.
    school.restart(); // no message: nothing disagrees
    EXPECT_EQ(school.foundPupils(*school.dm), before);
    // Both years are imported again: the user lets them be replaced.
    school.prompter.expectConfirm(QString(), true).expectConfirm(QString(), true);
    school.importArchive(*school.dm);
    EXPECT_TRUE(school.prompter.done());
    // Replacing both years keeps the pupil count: imported pupils are matched, not added again.
    EXPECT_EQ(school.count(QStringLiteral("T_UCENEC")), pupils);
}

TEST(StockSqlite, ANameChangedByTheToolIsFoundUnderItsNewNameAfterTheNextStart)
{
    ImportedSchool school;
    school.restart();
    // Both pupils are found through spellings that differ in case from the stored names.
    const int sa =
        FindPupil(*school.dm, QStringLiteral("šA"), QStringLiteral("ANA"), serialFromDate({2012, 6, 5}));
    const int sb =
        FindPupil(*school.dm, QStringLiteral("ŠB"), QStringLiteral("ANA"), serialFromDate({2012, 4, 3}));
    school.dm.reset();
    // The tool compares with its own NOCASE: only the pupil spelt šA is renamed.
    EXPECT_EQ(
        sqliteShell(school.file, QStringLiteral("UPDATE T_UCENEC SET PRIIMEK='Novak' WHERE PRIIMEK='šA'; "
                                                "SELECT changes();")),
        QStringLiteral("1"));
    // The tool's own check still passes after its change; only the program's keys no longer fit.
    EXPECT_EQ(sqliteShell(school.file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

    school.prompter.expectMessage(
        QStringLiteral("Drug program je spremenil imena učencev ali oznake oddelkov "
                       "(učencev: 1, oddelkov: 0). Program je posodobil ključe, po "
                       "katerih jih išče; imena in rezultati so ostali, kot so bili."));
    // At this start the program sees that one pupil's name no longer matches its key, says so
    // once, and rebuilds the key.
    school.restart();
    TDM& dm = *school.dm;
    EXPECT_TRUE(school.prompter.done());
    EXPECT_EQ(FindPupil(dm, QStringLiteral("NOVAK"), QStringLiteral("ana"), serialFromDate({2012, 6, 5})),
              sa);
    // The old name no longer finds anyone.
    EXPECT_EQ(FindPupil(dm, QStringLiteral("ŠA"), QStringLiteral("ANA"), serialFromDate({2012, 6, 5})), 0);
    // The other pupil is untouched and still found under a different spelling.
    EXPECT_EQ(FindPupil(dm, QStringLiteral("šb"), QStringLiteral("ana"), serialFromDate({2012, 4, 3})), sb);
}

TEST(StartupRepair, AnIndexBuiltWithAnotherTextComparisonIsRebuiltAndNothingIsLost)
{
    ImportedSchool school;
    // Snapshot taken before the foreign index is built, to compare with after the repair.
    const QString rows = pupilRows(school.file);
    {
        // A program that compares texts in its own way builds an index.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        raw.setDatabaseName(school.file);
        ASSERT_TRUE(raw.open());
        // Registering a collation named NOCASE replaces the built-in one on this connection only.
        // The callback decodes both byte ranges as UTF-8 and returns the sign of a Qt
        // case-insensitive compare.
        sqlite3_create_collation(sqliteHandle(raw), "NOCASE", SQLITE_UTF8, nullptr,
                                 [](void*, int la, const void* a, int lb, const void* b) {
                                     return QString::compare(
                                         QString::fromUtf8(static_cast<const char*>(a), la),
                                         QString::fromUtf8(static_cast<const char*>(b), lb),
                                         Qt::CaseInsensitive);
                                 });
        QSqlQuery(raw).exec(QStringLiteral("CREATE INDEX IX_DRUGI ON T_UCENEC (PRIIMEK)"));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // The tool's check must fail: this index's order differs from the one the tool computes.
    ASSERT_NE(sqliteShell(school.file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

    school.prompter.expectMessage(
        QStringLiteral("Indeksi podatkovne baze (IX_DRUGI) se niso ujemali s podatki v "
                       "tabelah. Program jih je na novo zgradil iz tabel; noben podatek "
                       "ni bil spremenjen ali izgubljen."));
    // At start the program names the mismatched index and rebuilds it from the tables.
    school.restart();
    EXPECT_TRUE(school.prompter.done());
    school.dm.reset();
    EXPECT_EQ(sqliteShell(school.file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // Every pupil row is the same as before the foreign index was built.
    EXPECT_EQ(pupilRows(school.file), rows);
}

TEST(Upgrade, ADatabaseMadeBeforeTheNameKeysKeepsEveryRowAndFindsEveryName)
{
    ScriptedPrompter prompter;
    TestFolder folder;
    const QString file = folder.folders().data.databaseFile();
    // A database from before the name keys. Its broken index IX_UCENEC_IME makes the tool report
    // row 12 missing.
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("gmr-verzija5.mdb")), file));
    // Owner read and write, so the copy can be upgraded even if the fixture file is read-only.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA integrity_check")),
              QStringLiteral("row 12 missing from index IX_UCENEC_IME"));
    const QString pupils = pupilRows(file);
    const QString groupsAndResults = groupAndResultRows(file);

    {
        // The prompter fails on any message, so this upgrade must run silently.
        auto dm = folder.openDataModule(prompter); // quietly: nothing the user must hear
        // Brought up to the last shipped upgrade script.
        const QStringList scripts = QDir(sourcePath(QStringLiteral("baza")))
                                        .entryList({QStringLiteral("D????.txt")}, QDir::Files, QDir::Name);
        ASSERT_FALSE(scripts.isEmpty());
        EXPECT_EQ(scalar(dm->db(), QStringLiteral("SELECT VERZIJA FROM T_NASTAVITVE")).toInt(),
                  scripts.last().mid(1, 4).toInt());
        // A database with results keeps its chart setting; only new ones start fitted.
        EXPECT_EQ(scalar(dm->db(), QStringLiteral("SELECT PRILAGODIGRAF FROM T_NASTAVITVE")).toInt(), 0);
        const QDate born(2012, 6, 5);
        const int sa = FindPupil(*dm, QStringLiteral("ŠA"), QStringLiteral("ana"), serialFromDate(born));
        // Pupil 12 is the row the broken index lacked; it is found anyway.
        EXPECT_EQ(sa, 12);
        EXPECT_EQ(FindPupil(*dm, QStringLiteral("šb"), QStringLiteral("ANA"), serialFromDate({2012, 4, 3})),
                  13);
        EXPECT_EQ(
            FindPupil(*dm, QStringLiteral("đurđević"), QStringLiteral("ana"), serialFromDate({2012, 7, 9})),
            15);
        // Group rows carry two empty strings as their second pair, so those rows also check that
        // textKey of an empty text is empty.
        QSqlQuery keys = execSql(
            dm->db(), QStringLiteral("SELECT PRIIMEK, PRIIMEK_KLJUC, IME, IME_KLJUC FROM T_UCENEC "
                                     "UNION ALL SELECT ODDELEK, ODDELEK_KLJUC, '', '' FROM T_MERITEV"));
        // Every stored key must equal what textKey computes from the stored name or group label.
        while (keys.next()) {
            EXPECT_EQ(keys.value(1).toString(), textKey(keys.value(0).toString()));
            EXPECT_EQ(keys.value(3).toString(), textKey(keys.value(2).toString()));
        }
    }
    // Names, groups and results are all unchanged by the upgrade.
    EXPECT_EQ(pupilRows(file), pupils);
    EXPECT_EQ(groupAndResultRows(file), groupsAndResults);
    EXPECT_EQ(sqliteShell(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // Of the IX_UCENEC indexes only IX_UCENEC_KLJUC and IX_UCENEC_VNOS remain, so the broken
    // IX_UCENEC_IME is gone.
    EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'IX_UCENEC%' "
                                               "ORDER BY name")),
              QStringLiteral("IX_UCENEC_KLJUC\nIX_UCENEC_VNOS"));
    // The imported rows and the six typed by hand into the register's class.
    EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT VNOS, group_concat(ID_VREDNOST) FROM T_VREDNOST "
                                               "GROUP BY VNOS")),
              QStringLiteral("0|1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26\n"
                             "1|27,28,29,30,31,32"));
    // Nothing of ours in the file that another program would lack.
    EXPECT_EQ(sqliteShell(file, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' OR "
                                               "sql LIKE '%GMR_KLJUC%'")),
              QStringLiteral("0"));
}

TEST(Upgrade, ResultsRowsStoredBeforeTheirRoadGetTheRoadTheirValuesShow)
{
    ScriptedPrompter prompter;
    TestFolder folder;
    struct Case
    {
        const char* what;
        QVariant school;
        ResultValues values;
        int road;
    };
    // zeroLeftOut differs from zeroCounted only in a null XT.
    const ResultValues zeroCounted = everyTest(50, {{"DPR", 0}, {"DPRT", 11}, {"XT", 45.12}});
    ResultValues zeroLeftOut = zeroCounted;
    zeroLeftOut[QStringLiteral("XT")] = QVariant();
    // Each case pairs a group's school and result values with the VNOS the upgrade must derive: 1
    // for typed by hand, 0 for imported.
    const std::vector<Case> cases{
        {"a motor 0 left out of XT: the hand rule", 1234, zeroLeftOut, 1},
        {"a motor 0 counted in XT: the import's rule", QVariant(), zeroCounted, 0},
        {"a decimal raw value: typed by hand", 1234, everyTest(50, {{"ATV", 150.5}}), 1},
        {"a class without a school: the register's", QVariant(), everyTest(50), 1},
        {"whole values in a school's class: imported", 1234, everyTest(50), 0},
    };
    {
        auto dm = folder.openDataModule(prompter);
        const int pupil = addPupil(*dm, {});
        for (std::size_t i = 0; i < cases.size(); ++i)
            addResults(*dm, pupil, addGroup(*dm, {.sola = cases[i].school}), cases[i].values, int(i + 1));
        // Erases VNOS and sets the version back to 6, so the next start reruns the upgrade that
        // derives VNOS from the values.
        execSql(dm->db(), QStringLiteral("UPDATE T_VREDNOST SET VNOS=NULL"));
        execSql(dm->db(), QStringLiteral("UPDATE T_NASTAVITVE SET VERZIJA=6"));
    }
    auto dm = folder.openDataModule(prompter);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each row's derived VNOS is compared as a qlonglong with the road its case expects.
        EXPECT_EQ(scalar(dm->db(), QStringLiteral("SELECT VNOS FROM T_VREDNOST WHERE ID_VREDNOST=:p1"),
                         {{QStringLiteral(":p1"), int(i + 1)}}),
                  QVariant(qlonglong(cases[i].road)))
            << cases[i].what;
    }
}

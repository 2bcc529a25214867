// The import engine: class runs, the already-imported question and the
// replacement in one transaction, pupil matching, scoring and XT, and the
// records that get no results row.
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/ResultTable.h"
#include "exchange/ExchangeReader.h"
#include "exchange/ImportEngine.h"
#include "exchange/ResultsString.h"
#include "support/RecordingProgress.h"
#include "support/TestData.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Fixture for the engine's runs. It adds the TestSchool helpers (dm, folder, prompter, stage,
// count, value, exec) to a gtest fixture, so each test stages records into dm, runs import() and
// then reads the tables back through count() and value().
class ImportEngine : public ::testing::Test, protected TestSchool
{
protected:
    // Writes the norms file from identityNorms() before every test, so T-scores follow the same
    // norms unless a test removes or adds a norms file, as MissingNormsAreReportedOncePerYear
    // does.
    void SetUp() override { normFile(identityNorms()); }

    // Runs the engine on the staged records with the fixture's progress recorder. The caption
    // becomes the progress window's upper text, which OneClassRowPerClassAndTheProgressWindow
    // checks against progress.upper.
    ImportSummary import(const QString& caption = QString())
    {
        return ImportStagedRecords(*dm, progress, caption);
    }

    // A result of an earlier year in another school's class.
    void addHistory(int pupilId, int leto, int razred, int atv)
    {
        // School 99 and letter B keep this class apart from the staged records' classes. The
        // history therefore shows up only in the matching dialog's candidate rows, where year,
        // grade, B and the ATV value are read back.
        const int cls = group({.leto = leto, .razred = razred, .oddelek = "B", .sola = 99});
        // Only ATV is given; the candidate row's atv field comes from it.
        results(pupilId, cls, {{"ATV", atv}});
    }

    QStringList bazaFiles(const QString& pattern)
    {
        // QDir::Files leaves directories out. The tests count backups with the pattern
        // gmr-kopija-*.mdb, so an empty list means no backup was made.
        return QDir(folder.baza()).entryList({pattern}, QDir::Files);
    }

    // Records what the engine did to its window: upper text, range, positions, lower texts,
    // repaints, whether it was shown and whether it is still visible. Tests assign a fresh
    // RecordingProgress before a run so the recorded values belong to that run alone.
    RecordingProgress progress;
};

// Builds 30 records, ten per class in the order 5A, 5B, 6A, with every other field left at its
// Staged default.
std::vector<Staged> threeClasses()
{
    std::vector<Staged> records;
    const std::pair<int, const char*> classes[] = {{5, "A"}, {5, "B"}, {6, "A"}};
    // n runs on across the classes, so the surnames PRIIMEK0 to PRIIMEK29 are unique and tell the
    // class: 0 to 9 are 5A, 10 to 19 are 5B and 20 to 29 are 6A.
    int n = 0;
    for (const auto& [razred, oddelek] : classes) {
        for (int i = 0; i < 10; ++i) {
            Staged s;
            s.priimek = QStringLiteral("PRIIMEK%1").arg(n++);
            s.razred = razred;
            s.oddelek = QString::fromLatin1(oddelek);
            records.push_back(s);
        }
    }
    return records;
}

} // namespace

// The 31st record keeps the default class, which is 5A as the lower texts show. It goes into the
// 5A class row written for the first ten, so there are 3 class rows and 5A holds 11 results rows.
TEST_F(ImportEngine, OneClassRowPerClassAndTheProgressWindow)
{
    auto records = threeClasses();
    // 5A again after 6A goes into the 5A written before it
    Staged again;
    again.priimek = QStringLiteral("ZADNJI");
    records.push_back(again);
    stage(*dm, records);

    const ImportSummary summary = import(QStringLiteral("Uvažam šolo OŠ Test. Leto 05"));
    EXPECT_EQ(summary.recordsRead, 31);
    EXPECT_EQ(summary.classesAdded, 3);
    EXPECT_EQ(summary.pupilsAdded, 31);
    EXPECT_EQ(summary.resultsWritten, 31);
    EXPECT_EQ(count(QStringLiteral("T_MERITEV")), 3);
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), 31);
    // The filter pins the class rows to school 1234, year 2005 and type 9, which the defaulted
    // Staged fields give.
    EXPECT_EQ(
        count(QStringLiteral("T_MERITEV"), QStringLiteral("ID_SOLA=1234 AND LETO_MERITVE=2005 AND VRSTA=9")),
        3);
    EXPECT_EQ(
        count(QStringLiteral("T_VREDNOST"), QStringLiteral("ID_MERITEV=(SELECT ID_MERITEV FROM T_MERITEV "
                                                           "WHERE RAZRED=5 AND ODDELEK='A')")),
        11);
    // each results row sits in its own record's class
    EXPECT_EQ(value(QStringLiteral("SELECT m.RAZRED || m.ODDELEK FROM T_VREDNOST v JOIN T_UCENEC u ON "
                                   "u.ID_UCENEC=v.ID_UCENEC JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV "
                                   "WHERE u.PRIIMEK='PRIIMEK25'"))
                  .toString(),
              QStringLiteral("6A"));

    EXPECT_EQ(progress.upper, QStringLiteral("Uvažam šolo OŠ Test. Leto 05"));
    // The range is the number of records read, 31.
    EXPECT_EQ(progress.range, 31);
    // There are 32 positions: the 0 set before the first record and one after each of the 31
    // records, ending at 31.
    ASSERT_EQ(progress.positions.size(), 32);
    EXPECT_EQ(progress.positions.front(), 0);
    EXPECT_EQ(progress.positions.back(), 31);
    // The lower text starts with five dots and changes only when the class changes: 5A, 5B, 6A,
    // then 5A again for the last record. That makes five texts in all, not one per record.
    EXPECT_EQ(progress.lowerTexts, QStringList({QStringLiteral("Uvažam učence v podatkovno bazo....."),
                                                QStringLiteral("Uvažam učence v podatkovno bazo...5.A"),
                                                QStringLiteral("Uvažam učence v podatkovno bazo...5.B"),
                                                QStringLiteral("Uvažam učence v podatkovno bazo...6.A"),
                                                QStringLiteral("Uvažam učence v podatkovno bazo...5.A")}));
    // At least one repaint per record, plus one for each of the four class labels.
    EXPECT_GE(progress.repaints, 31 + 4);
    // The window is shown during the run and hidden again when the run ends.
    EXPECT_TRUE(progress.shown);
    EXPECT_FALSE(progress.visible);
}

// A record with no surname, no birth date and sex 0 still gives a pupil row. The stored
// placeholders are a single space and 1899-12-30, and VNOS stays NULL.
TEST_F(ImportEngine, NewPupilRowAndScoredResults)
{
    Staged s;
    s.priimek = QString();
    s.ime = QStringLiteral("BREZPRIIMKA");
    s.rojstvo = QDate();
    s.spol = 0;
    // The cells follow the order of the expected table below: ATV, ATT, AKG, DPR, SDM, PON, DT,
    // PRE, VZG, T60, T600. The empty fifth cell leaves SDM and its T-score NULL.
    s.meritve = PackResultsFromCells({QStringLiteral("1452"), QStringLiteral("40"), QStringLiteral("30"),
                                      QStringLiteral("60"), QString(), QStringLiteral("47"),
                                      QStringLiteral("0"), QStringLiteral("99"), QStringLiteral("5"),
                                      QStringLiteral("12"), QStringLiteral("88")});
    stage(*dm, {s});
    import();

    QSqlQuery pupil =
        execSql(dm->db(), QStringLiteral("SELECT PRIIMEK, IME, ROJSTVO, SPOL, VNOS FROM T_UCENEC"));
    ASSERT_TRUE(pupil.next());
    EXPECT_EQ(pupil.value(0).toString(), QStringLiteral(" "));
    EXPECT_EQ(pupil.value(1).toString(), QStringLiteral("BREZPRIIMKA"));
    EXPECT_EQ(pupil.value(2).toString(), QStringLiteral("1899-12-30"));
    EXPECT_EQ(pupil.value(3).toInt(), 0);
    EXPECT_TRUE(pupil.value(4).isNull());

    QSqlQuery row = execSql(dm->db(), QStringLiteral("SELECT * FROM T_VREDNOST"));
    ASSERT_TRUE(row.next());
    // Raw value and T-score per code. In this table the T-scores lie between 11 and 89: ATV 1452
    // and PRE 99 give 89, while DT 0 and VZG 5 give 11. Some codes count the other way round: AKG
    // 30 gives 70, PON 47 gives 53 and T600 88 gives 12.
    struct Expected
    {
        const char* code;
        QVariant raw, t;
    } expected[] = {
        {"ATV", 1452.0, 89.0},
        {"ATT", 40.0, 40.0},
        {"AKG", 30.0, 70.0},
        {"DPR", 60.0, 60.0},
        {"SDM", QVariant(), QVariant()},
        {"PON", 47.0, 53.0},
        {"DT", 0.0, 11.0},
        {"PRE", 99.0, 89.0},
        {"VZG", 5.0, 11.0},
        {"T60", 12.0, 88.0},
        {"T600", 88.0, 12.0},
    };
    for (const Expected& e : expected) {
        const QString code = QString::fromLatin1(e.code);
        // A NULL raw value must come with a NULL column. Only present values have their T-score
        // checked, in the column named by the code plus T, so ATV is checked in ATVT.
        EXPECT_EQ(row.value(code).isNull(), e.raw.isNull()) << e.code;
        if (!e.raw.isNull()) {
            EXPECT_EQ(row.value(code).toDouble(), e.raw.toDouble()) << e.code;
            EXPECT_EQ(row.value(code + QLatin1Char('T')).toDouble(), e.t.toDouble()) << e.code;
        }
    }
    EXPECT_TRUE(row.value(QStringLiteral("XT")).isNull()); // one motor result missing
}

// XT is the mean of the eight motor T-scores, rounded to two decimals with ties going to the even
// digit. 412/8 = 51.5; 401/8 = 50.125 gives 50.12; 403/8 = 50.375 gives 50.38. The case holding -1
// expects no XT at all.
TEST_F(ImportEngine, OverallScoreOfTheEngine)
{
    struct Case
    {
        std::array<int, 8> motorT;
        std::optional<double> xt;
    } cases[] = {
        {{50, 52, 47, 61, 45, 55, 49, 53}, 51.5},  // sum 412
        {{50, 50, 50, 50, 50, 50, 50, 51}, 50.12}, // 401: the half goes to the even neighbour
        {{50, 50, 50, 50, 50, 50, 51, 52}, 50.38}, // 403
        {{50, 50, 50, 50, 50, 50, 50, -1}, std::nullopt},
    };
    std::vector<Staged> records;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Staged s;
        s.priimek = QStringLiteral("P%1").arg(i);
        // The surnames P0 to P3 let each case's row be found again after the run.
        s.meritve = resultsFor(cases[i].motorT);
        records.push_back(s);
    }
    // a motor raw value 0 counts toward the eight (its T-score is 11 here)
    Staged zero;
    zero.priimek = QStringLiteral("NIC");
    // left(17) and mid(19) keep the rest of an all-50 results string and put " 0" in the two
    // characters at positions 17 and 18. That is the motor value the comment above sets to raw 0.
    zero.meritve = resultsFor({50, 50, 50, 50, 50, 50, 50, 50}).left(17) + QStringLiteral(" 0") +
                   resultsFor({50, 50, 50, 50, 50, 50, 50, 50}).mid(19);
    records.push_back(zero);
    stage(*dm, records);
    import();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QVariant xt = value(QStringLiteral("SELECT v.XT FROM T_VREDNOST v JOIN T_UCENEC u ON "
                                                 "u.ID_UCENEC=v.ID_UCENEC WHERE u.PRIIMEK=:p1"),
                                  {{":p1", QStringLiteral("P%1").arg(i)}});
        EXPECT_EQ(xt.isNull(), !cases[i].xt.has_value()) << i;
        if (cases[i].xt) {
            EXPECT_DOUBLE_EQ(xt.toDouble(), *cases[i].xt) << i;
        }
    }
    // The tie at the third decimal goes to the even 2, just as 50.125 does in the cases above.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("SELECT v.XT FROM T_VREDNOST v JOIN T_UCENEC u ON u.ID_UCENEC=v.ID_UCENEC "
                             "WHERE u.PRIIMEK='NIC'"))
            .toDouble(),
        45.12); // (7 * 50 + 11) / 8 = 45.125
}

// The year 2005 of school 1234 goes in first, then one run each adds school 777 and the year 2004.
// Staging the same 30 records again brings the already-imported question. Yes deletes only school
// 1234's 2005 classes and their results, then writes them again.
TEST_F(ImportEngine, ReimportAsksAndReplacesWithABackup)
{
    stage(*dm, threeClasses());
    import();
    // Pupil count after the first run: 30.
    const int pupils = count(QStringLiteral("T_UCENEC"));
    // another school's year and another year of this school stay untouched
    Staged other;
    other.sola = 777;
    Staged earlier;
    earlier.leto = 2004;
    earlier.priimek = QStringLiteral("LANI");
    stage(*dm, {other});
    import();
    stage(*dm, {earlier});
    import();

    stage(*dm, threeClasses());
    prompter.expectConfirm(
        QStringLiteral("Podatki za leto 2005 so že bili vnešeni!\nČe želite zbrisati podatke in jih "
                       "ponolno uvoziti pritisnite Yes(Da).Če pa želite prekiniti uvoz podatkov "
                       "pritisnite na gumb No(Ne)"),
        true);
    const ImportSummary summary = import();
    EXPECT_TRUE(summary.replaced);
    // All 30 surnames are found again, so the replacement adds no pupil. The +2 at the next check
    // comes only from the runs for school 777 and for 2004.
    EXPECT_EQ(summary.pupilsReused, 30);
    EXPECT_EQ(summary.pupilsAdded, 0);
    EXPECT_EQ(count(QStringLiteral("T_UCENEC")), pupils + 2);
    EXPECT_EQ(count(QStringLiteral("T_MERITEV"), QStringLiteral("ID_SOLA=1234 AND LETO_MERITVE=2005")), 3);
    // The 30 rewritten rows plus the one row each of school 777 and of 2004.
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), 32);
    EXPECT_EQ(count(QStringLiteral("T_MERITEV"), QStringLiteral("ID_SOLA=777")), 1);
    EXPECT_EQ(count(QStringLiteral("T_MERITEV"), QStringLiteral("LETO_MERITVE=2004")), 1);
    // no results row points to a deleted class
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST"),
                    QStringLiteral("ID_MERITEV NOT IN (SELECT ID_MERITEV FROM T_MERITEV)")),
              0);

    // the backup holds the database as it was before the delete
    ASSERT_EQ(bazaFiles(QStringLiteral("gmr-kopija-*.mdb")).size(), 1);
    EXPECT_EQ(QDir(folder.baza()).filePath(bazaFiles(QStringLiteral("gmr-kopija-*.mdb")).front()),
              summary.backupPath);
    {
        // A separate connection name keeps the fixture's own connection open. The block ends
        // before removeDatabase, so the QSqlDatabase copy is already gone, which Qt needs to
        // remove a connection cleanly.
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backup"));
        copy.setDatabaseName(summary.backupPath);
        ASSERT_TRUE(copy.open());
        // The backup has the 32 rows that were there before the delete: 30 of 2005 plus the two
        // other runs.
        EXPECT_EQ(scalar(copy, QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt(), 32);
        copy.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("backup"));
}

// Answering No ends the run with SilentAbort before anything is written: no new pupil, no backup,
// and the progress window never appears. The question therefore comes before both the window and
// the backup.
TEST_F(ImportEngine, NoToTheQuestionWritesNothing)
{
    stage(*dm, threeClasses());
    import();
    Staged extra;
    extra.priimek = QStringLiteral("NOVI");
    stage(*dm, {extra});
    prompter.expectConfirm({}, false);
    // Reset so that shown refers to this run alone, not to the first import.
    progress = RecordingProgress();
    EXPECT_THROW(import(), SilentAbort);
    EXPECT_EQ(count(QStringLiteral("T_UCENEC")), 30);
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), 30);
    EXPECT_EQ(count(QStringLiteral("T_MERITEV")), 3);
    EXPECT_TRUE(bazaFiles(QStringLiteral("gmr-kopija-*.mdb")).isEmpty());
    EXPECT_FALSE(progress.shown);
}

// The replacement runs in one transaction with the delete. When the database rolls it back midway,
// the 30 old rows, 3 classes and 30 pupils all return, while the backup written before the delete
// stays on disk.
TEST_F(ImportEngine, ARunThatFailsLeavesTheOldYearWhole)
{
    stage(*dm, threeClasses());
    import();
    // the database gives up the whole transaction on the 20th new record
    exec(QStringLiteral("CREATE TRIGGER fail_run BEFORE INSERT ON T_VREDNOST "
                        "WHEN (SELECT COUNT(*) FROM T_VREDNOST) >= 19 "
                        "BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END"));
    // After the delete the table is empty, so inserts 1 to 19 pass. The 20th sees COUNT(*) = 19,
    // and the trigger created above raises ROLLBACK.
    stage(*dm, threeClasses());
    prompter.expectConfirm({}, true);
    progress = RecordingProgress();
    // The rollback reaches the caller as DbError, and the window is hidden all the same.
    EXPECT_THROW(import(), DbError);
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), 30);
    EXPECT_EQ(count(QStringLiteral("T_MERITEV")), 3);
    EXPECT_EQ(count(QStringLiteral("T_UCENEC")), 30);
    EXPECT_EQ(bazaFiles(QStringLiteral("gmr-kopija-*.mdb")).size(), 1);
}

// A database that cannot be written at all fails every record alike: the run
// ends at the first with the cause, and nothing of it stays (it used to skip
// every record and end as if it had worked).
TEST_F(ImportEngine, FailuresOfTheWholeDatabaseEndTheRunWithTheirCause)
{
    stage(*dm, threeClasses());
    import();
    // Two ways to make every write fail. query_only refuses all writes, and capping max_page_count
    // at the pages now in use plus the free pages stops the file from growing. Each case's after
    // statement lifts its restriction again before the counts are read.
    const struct
    {
        const char* name;
        QString before, after;
        QString cause;
    } cases[] = {
        {"read-only", QStringLiteral("PRAGMA query_only=1"), QStringLiteral("PRAGMA query_only=0"),
         QStringLiteral("samo za branje")},
        {"full disk",
         QStringLiteral("PRAGMA max_page_count=%1")
             .arg(value(QStringLiteral("PRAGMA page_count")).toInt() +
                  value(QStringLiteral("PRAGMA freelist_count")).toInt()),
         QStringLiteral("PRAGMA max_page_count=1073741823"), QStringLiteral("Na disku ni več prostora")},
    };
    for (const auto& c : cases) {
        // A year not yet imported, so no question comes, and 2000 records so the writes need room
        // beyond what the cap leaves.
        std::vector<Staged> records(2000);
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i].leto = 2006;
            records[i].priimek = QStringLiteral("UCENEC%1").arg(i);
        }
        stage(*dm, records);
        progress = RecordingProgress();
        // The restriction goes on after staging, so only the engine's own writes meet it.
        execSql(dm->db(), c.before);
        try {
            import();
            ADD_FAILURE() << c.name << ": the run ended as if it had worked";
        } catch (const AppError& error) {
            // The message must name the cause in the program's language and say that the import is
            // cancelled.
            EXPECT_TRUE(error.message().contains(c.cause)) << c.name << ": " << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QStringLiteral("Uvoz je preklican"))) << c.name;
        }
        execSql(dm->db(), c.after);
        EXPECT_FALSE(progress.visible) << c.name;
        // Still 30 pupils and 3 classes: none of the 2000 records leaves a pupil or class row
        // behind.
        EXPECT_EQ(count(QStringLiteral("T_UCENEC")), 30) << c.name;
        EXPECT_EQ(count(QStringLiteral("T_MERITEV")), 3) << c.name;
    }
}

// A failure in one record skips only that record. Its pupil and class row stay, the summary lists
// it with its position and reason, and the other records go on.
TEST_F(ImportEngine, AFailingRecordKeepsWhatItWrote)
{
    std::vector<Staged> records(3);
    records[0].priimek = QStringLiteral("PRVI");
    records[1].priimek = QStringLiteral("VEJICA");
    // mid(4) keeps everything after the first four characters, so "14,5" takes the ATV field's
    // place. The record is then skipped with a reason that quotes it.
    records[1].meritve = QStringLiteral("14,5") + records[1].meritve.mid(4);
    records[2].priimek = QStringLiteral("BAZA");
    // ATV 9999 meets the refuse trigger below. Its RAISE(ABORT) fails only that one insert, unlike
    // the ROLLBACK triggers elsewhere that end the whole run.
    records[2].meritve = QStringLiteral("9999") + records[2].meritve.mid(4);
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON T_VREDNOST WHEN NEW.ATV = 9999 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    stage(*dm, records);
    const ImportSummary summary = import();

    // Only PRVI gets a results row.
    EXPECT_EQ(summary.resultsWritten, 1);
    ASSERT_EQ(summary.recordsSkipped(), 2);
    EXPECT_EQ(summary.skipped[0].priimek, QStringLiteral("VEJICA"));
    EXPECT_TRUE(summary.skipped[0].reason.contains(QStringLiteral("14,5")))
        << summary.skipped[0].reason.toStdString();
    // index is the record's position in the staged list: BAZA is records[2].
    EXPECT_EQ(summary.skipped[1].index, 2);
    EXPECT_TRUE(summary.skipped[1].reason.contains(QStringLiteral("refused")));
    // the pupils and the class of the skipped records are written
    EXPECT_EQ(count(QStringLiteral("T_UCENEC")), 3);
    // The three records share the default class, so there is one class row.
    EXPECT_EQ(count(QStringLiteral("T_MERITEV")), 1);
}

// A stored pupil is found again when surname, name and birth date all match. The comparison
// ignores letter case, Š and Ž included, but a trailing space still counts.
TEST_F(ImportEngine, FindingPupilsAgain)
{
    const int kosir = pupil({.priimek = "Košir", .ime = "Žan", .rojstvo = "1995-03-05", .spol = Girl});
    pupil({.priimek = "NOVAK", .ime = "ANA", .rojstvo = "1996-03-05", .spol = Girl});

    std::vector<Staged> records(3);
    records[0].priimek = QStringLiteral("KOŠIR"); // the database's comparison ignores case
    records[0].ime = QStringLiteral("ŽAN");
    records[1].priimek = QStringLiteral("NOVAK");  // same name, other birth date: a new pupil
    records[2].priimek = QStringLiteral("KOŠIR "); // names are not trimmed
    records[2].ime = QStringLiteral("ŽAN");
    stage(*dm, records);
    const ImportSummary summary = import();
    // Only records[0] matches Košir: NOVAK differs in birth date, and "KOŠIR " differs by the
    // space.
    EXPECT_EQ(summary.pupilsReused, 1);
    EXPECT_EQ(summary.pupilsAdded, 2);
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST"), QStringLiteral("ID_UCENEC=%1").arg(kosir)), 1);
    EXPECT_EQ(count(QStringLiteral("T_UCENEC"), QStringLiteral("PRIIMEK='NOVAK'")), 2);
    // With an empty surname nothing is found, and FindPupil returns 0 for no pupil.
    EXPECT_EQ(FindPupil(*dm, QString(), QStringLiteral("ŽAN"), serialFromDate(QDate(1995, 3, 5))), 0);
}

// Several stored pupils matching name and birth date go to the matching dialog, one row per
// candidate and past year. The chosen row gives the pupil; no choice, or a row number outside the
// list, gives 0.
TEST_F(ImportEngine, SeveralCandidatesGoToTheMatchingDialog)
{
    const int first = pupil({.priimek = "HORVAT", .ime = "MAJA", .rojstvo = "1995-03-05", .spol = Girl});
    const int second = pupil({.priimek = "HORVAT", .ime = "MAJA", .rojstvo = "1995-03-05", .spol = Girl});
    // A different birth date keeps this third Maja out of the dialog whenever a birth date is
    // given.
    pupil({.priimek = "HORVAT", .ime = "MAJA", .rojstvo = "1997-01-01", .spol = Girl});
    addHistory(first, 2003, 3, 1301);
    addHistory(first, 2004, 4, 1352);
    addHistory(second, 2003, 3, 1288);
    addHistory(second, 2004, 4, 1340);
    const double born = serialFromDate(QDate(1995, 3, 5));

    // two candidates with two years each: four rows, each naming its pupil
    prompter.expectChoosePupil(3);
    // "Horvat" and "Maja" find the stored capitals, because the lookup ignores case.
    EXPECT_EQ(FindPupil(*dm, QStringLiteral("Horvat"), QStringLiteral("Maja"), born), second);
    ASSERT_EQ(prompter.shownCandidates.size(), 1);
    const QList<PupilCandidate>& rows = prompter.shownCandidates.front();
    // Rows come grouped by candidate, with years in order inside each group: first's 2003 and
    // 2004, then second's.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].id, first);
    EXPECT_EQ(rows[1].id, first);
    EXPECT_EQ(rows[1].letoMeritve.toInt(), 2004);
    EXPECT_EQ(rows[1].razred.toInt(), 4);
    EXPECT_EQ(rows[1].oddelek.toString(), QStringLiteral("B"));
    EXPECT_EQ(rows[1].atv.toDouble(), 1352.0);
    EXPECT_EQ(rows[2].id, second);
    EXPECT_EQ(rows[0].rojstvo.toString(), QStringLiteral("1995-03-05"));

    prompter.expectChoosePupil(0);
    EXPECT_EQ(ChoosePupil(*dm, QStringLiteral("HORVAT"), QStringLiteral("MAJA"), born), first);
    // without a birth date every pupil of the name is listed, the one without results once
    prompter.expectChoosePupil(std::nullopt);
    // A birth date of 0 lists every HORVAT MAJA: two rows each for the two with history and one
    // for the one without, five in all. No choice returns 0.
    EXPECT_EQ(ChoosePupil(*dm, QStringLiteral("HORVAT"), QStringLiteral("MAJA"), 0), 0);
    EXPECT_EQ(prompter.shownCandidates.back().size(), 5);
    // Row 17 lies outside the listed rows, so no pupil is chosen.
    prompter.expectChoosePupil(17);
    EXPECT_EQ(ChoosePupil(*dm, QStringLiteral("HORVAT"), QStringLiteral("MAJA"), born), 0);

    // in the engine, "Nobeden ne ustreza" gives a new pupil
    Staged s;
    s.priimek = QStringLiteral("HORVAT");
    s.ime = QStringLiteral("MAJA");
    stage(*dm, {s});
    // No choice inside the engine makes a new pupil, so the HORVAT rows go from 3 to 4.
    prompter.expectChoosePupil(std::nullopt);
    const ImportSummary summary = import();
    EXPECT_EQ(summary.pupilsAdded, 1);
    EXPECT_EQ(count(QStringLiteral("T_UCENEC"), QStringLiteral("PRIIMEK='HORVAT'")), 4);
}

// A pupil has one results row per class and year. A record repeating a pupil
// already imported into the same class (a line twice in a file, the same
// name in another letter case) is left out and named, before anything is
// written or asked; the same pupil in another class, and records a pupil
// matching cannot find again, go in as before.
TEST_F(ImportEngine, ThePupilTwiceInOneClassIsImportedOnce)
{
    // Two stored pupils share the repeated name: the first record asks once.
    pupil({.priimek = "HORVAT", .ime = "MAJA", .rojstvo = "1995-03-05", .spol = Girl});
    // Same name and birth date as the pupil above, so a HORVAT MAJA record gets two candidates and
    // the dialog.
    pupil({.priimek = "HORVAT", .ime = "MAJA", .rojstvo = "1995-03-05", .spol = Girl});

    // Each record carries its own first motor T-score, which turns up as DPRT, so the rows below
    // tell which record was written.
    auto record = [](const char* priimek, const char* ime, const char* oddelek, int first) {
        Staged s;
        s.priimek = QString::fromUtf8(priimek);
        s.ime = QString::fromUtf8(ime);
        s.oddelek = QString::fromLatin1(oddelek);
        s.meritve = resultsFor({first, 50, 50, 50, 50, 50, 50, 50});
        return s;
    };
    // Records 2 and 4 repeat records 0 and 1 in class 5 A; record 2 differs only in letter case.
    // Record 3 is the same pupil in class B. Records 5 and 6 are ZUPAN with an empty first name,
    // and both go in.
    std::vector<Staged> records{
        record("KOŠIR", "ŽAN", "A", 40), record("HORVAT", "MAJA", "A", 41), record("Košir", "Žan", "A", 42),
        record("KOŠIR", "ŽAN", "B", 43), record("HORVAT", "MAJA", "A", 44), record("ZUPAN", "", "A", 45),
        record("ZUPAN", "", "A", 46),    record("KOŠIR", "ŽAN", "A", 47),
    };
    records[7].rojstvo = QDate(1996, 1, 1); // another birth date: another pupil
    stage(*dm, records);
    prompter.expectChoosePupil(std::nullopt);
    const ImportSummary summary = import();

    // The skipped HORVAT repeat does not ask again, so there is one dialog in all.
    EXPECT_EQ(prompter.shownCandidates.size(), 1);
    // The two repeats count both as duplicates and as skipped, with their class named in the
    // reason.
    EXPECT_EQ(summary.recordsDuplicated(), 2);
    ASSERT_EQ(summary.recordsSkipped(), 2);
    EXPECT_EQ(summary.skipped[0].index, 2);
    EXPECT_EQ(summary.skipped[0].reason,
              QStringLiteral("učenec je v oddelku 5 A naveden večkrat; uvožen je njegov zadnji zapis"));
    EXPECT_EQ(summary.skipped[1].index, 4);
    EXPECT_EQ(summary.skipped[1].reason,
              QStringLiteral("učenec je v oddelku 5 A naveden večkrat; uvožen je njegov zadnji zapis"));
    // Eight records less the two repeats leave 6 results rows.
    EXPECT_EQ(summary.resultsWritten, 6);

    // Each pupil has one row per class, that of the record the engine meets
    // first: a file's last line, since the readers leave the lines last first.
    const ResultTable rows = ResultTable::query(
        dm->db(),
        QStringLiteral("SELECT COUNT(*) AS N, MIN(v.DPRT) AS T FROM T_VREDNOST v "
                       "JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV GROUP BY v.ID_UCENEC, m.ID_MERITEV "
                       "ORDER BY MIN(v.DPRT)"));
    // Grouped by pupil and class row, every group must hold exactly one row, and the repeats' DPRT
    // values 42 and 44 must be absent.
    ASSERT_EQ(rows.rowCount(), 6);
    const int firstValues[] = {40, 41, 43, 45, 46, 47};
    for (int row = 0; row < rows.rowCount(); ++row) {
        EXPECT_EQ(rows.value(row, QStringLiteral("N")).toInt(), 1) << row;
        EXPECT_EQ(rows.value(row, QStringLiteral("T")).toInt(), firstValues[row]) << row;
    }
}

// With no norms file, each year's records are skipped and one message comes per year, not per
// record. Pupils and class rows are still written.
TEST_F(ImportEngine, MissingNormsAreReportedOncePerYear)
{
    folder.removeFile(QStringLiteral("data/baza/Tnorme.dat"));
    std::vector<Staged> records(5);
    for (int i = 0; i < 5; ++i) {
        records[i].priimek = QStringLiteral("P%1").arg(i);
        // Three records of 2005 and two of 2006.
        records[i].leto = i < 3 ? 2005 : 2006;
    }
    stage(*dm, records);
    prompter.expectMessage(QStringLiteral("Datoteka z t-normami ne obstaja!"))
        .expectMessage(QStringLiteral("Datoteka z t-normami ne obstaja!"));
    const ImportSummary summary = import();
    EXPECT_EQ(summary.yearsWithoutNorms, QList<int>({2005, 2006}));
    EXPECT_EQ(summary.recordsSkipped(), 5);
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), 0);
    EXPECT_EQ(count(QStringLiteral("T_UCENEC")), 5);
    EXPECT_EQ(count(QStringLiteral("T_MERITEV")), 2); // one class of each year

    // with Tnorme2006.dat alone, 2006 and an earlier year (which looks upward) are scored
    normFile(identityNorms(), QStringLiteral("Tnorme2006.dat"));
    // 1990 has no norms file of its own, yet it is scored with Tnorme2006.dat. School 55 keeps
    // both records apart from the classes written above, so no question comes.
    records[0].leto = 1990;
    records[0].sola = records[4].sola = 55;
    stage(*dm, {records[0], records[4]});
    EXPECT_EQ(import().resultsWritten, 2);
}

TEST_F(ImportEngine, AFileEndingInEmptyLinesImportedTwiceAddsNothingTwice)
{
    // An exchange file of three lines followed by two empty CRLF lines, loaded into the staging
    // table with ReadExchangeData.
    const QByteArray file =
        exchangeFile({exchangeLine("NOVAK ANA", '5', 'A', "05"), exchangeLine("KO{IR ZAN", '5', 'B', "05"),
                      exchangeLine("", '5', 'B', "05")}) +
        "\r\n\r\n";
    auto counts = [this] {
        return QList<int>{count(QStringLiteral("T_UCENEC")), count(QStringLiteral("T_MERITEV")),
                          count(QStringLiteral("T_VREDNOST"))};
    };
    ReadExchangeData(file, dm->RxMMeritve());
    const ImportSummary first = import();
    // Five records: the three lines and the two empty ones. The empty lines count as records
    // without a year, and the line with no name as one without a name, which leaves two results
    // rows.
    EXPECT_EQ(first.recordsRead, 5);
    EXPECT_EQ(first.recordsWithoutYear, 2);
    EXPECT_EQ(first.recordsWithoutName, 1);
    EXPECT_EQ(first.resultsWritten, 2);
    EXPECT_EQ(counts(), QList<int>({2, 2, 2}));
    // No pupil row carries the placeholder birth date, so none of the skipped records made a
    // pupil.
    EXPECT_EQ(count(QStringLiteral("T_UCENEC"), QStringLiteral("ROJSTVO='1899-12-30'")), 0);

    // the empty line is the current record; the question still comes
    ReadExchangeData(file, dm->RxMMeritve());
    prompter.expectConfirm(alreadyImportedQuestion(QStringLiteral("2005")), true);
    const ImportSummary second = import();
    EXPECT_TRUE(second.replaced);
    // Reading the same file again and replacing 2005 finds both pupils again and leaves all three
    // counts as they were.
    EXPECT_EQ(second.pupilsReused, 2);
    EXPECT_EQ(counts(), QList<int>({2, 2, 2}));
}

// The question names every year of the staged records already stored for the same school. School
// 55's 2005 is new, so the first question names only 2004.
TEST_F(ImportEngine, TheQuestionCoversEverySchoolAndYearOfTheRecords)
{
    Staged lani;
    lani.leto = 2004;
    stage(*dm, {lani});
    import();
    Staged letos, other;
    other.sola = 55;
    stage(*dm, {letos, other, lani});
    prompter.expectConfirm(alreadyImportedQuestion(QStringLiteral("2004")), false);
    // Declined: nothing of the three records is written, as the final count of 3 classes confirms.
    EXPECT_THROW(import(), ImportDeclined);

    stage(*dm, {letos});
    import();
    Staged predlani;
    predlani.leto = 2003;
    // 2004 and 2005 are both stored now, so the question takes the plural form; 2003 is new.
    stage(*dm, {predlani, letos, lani});
    prompter.expectConfirm(
        QStringLiteral(
            "Podatki za leta 2004 in 2005 so že bili vnešeni!\nČe želite zbrisati podatke teh let in "
            "jih ponovno uvoziti, pritisnite Yes(Da). Če pa želite prekiniti uvoz podatkov, "
            "pritisnite gumb No(Ne)."),
        true);
    import();
    // One class and one results row each for 2003, 2004 and 2005; school 55 never got in.
    EXPECT_EQ(count(QStringLiteral("T_MERITEV")), 3);
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), 3);
}

// Two edge cases. A record with no class key still gets a class row, and a run with no staged
// records writes nothing and asks nothing.
TEST_F(ImportEngine, EmptyTableAndEmptyClassKey)
{
    // a record without grade, class or school type still gets a class row:
    // no results row points to a class that does not exist
    Staged noClass;
    // -1 and an empty letter stand for no value; the class row stores RAZRED as NULL.
    noClass.vrsta = -1;
    noClass.razred = -1;
    noClass.oddelek = QString();
    stage(*dm, {noClass});
    EXPECT_EQ(import().classesAdded, 1);
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST"),
                    QStringLiteral("ID_MERITEV IN (SELECT ID_MERITEV FROM T_MERITEV WHERE RAZRED IS NULL)")),
              1);

    // Clearing the staging table leaves nothing to import.
    dm->RxMMeritve().clear();
    progress = RecordingProgress();
    const ImportSummary empty = import(); // nothing to put in place of the old ones: no question
    EXPECT_EQ(empty.recordsRead, 0);
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST")), 1);
    EXPECT_EQ(count(QStringLiteral("T_MERITEV")), 1);
    // The range is 0, yet the window is still shown and then hidden.
    EXPECT_EQ(progress.range, 0);
    EXPECT_TRUE(progress.shown);
    EXPECT_FALSE(progress.visible);
}

// Values outside the rules file's ranges are stored unchanged and reported, with impossible and
// unusual values worded apart. The kept list is capped, while the count covers every value.
TEST_F(ImportEngine, ValuesOutsideTheirRangesAreStoredAsTheyArriveAndListed)
{
    // The staged girls are 10 in 2005.
    folder.writeFile(QStringLiteral("program/baza/meje-rezultatov.csv"),
                     "2,10,2,ATT,100,2500,200,500,x\n2,10,11,T600,75,900,120,300,x\n");
    const auto results = [](const char* att, const char* t600) {
        return PackResultsFromCells({QStringLiteral("1400"), QString::fromLatin1(att), QStringLiteral("10"),
                                     QStringLiteral("30"), QStringLiteral("150"), QStringLiteral("200"),
                                     QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("20"),
                                     QStringLiteral("100"), QString::fromLatin1(t600)});
    };
    // KOŠIR's ATT 50 lies below the possible range and NOVAK's T600 98 below the usual one. ZUPAN
    // is inside both ranges and is not listed.
    stage(*dm, {{.priimek = "KOŠIR", .ime = "ANA", .meritve = results("50", "200")},
                {.priimek = "NOVAK", .ime = "EVA", .oddelek = "B", .meritve = results("300", "98")},
                {.priimek = "ZUPAN", .ime = "ŽIVA", .meritve = results("300", "200")}});
    const ImportSummary summary = import();

    EXPECT_EQ(summary.resultsWritten, 3);
    // The impossible value is still stored as 50.
    EXPECT_EQ(value(QStringLiteral("SELECT ATT FROM T_VREDNOST JOIN T_UCENEC USING (ID_UCENEC) "
                                   "WHERE PRIIMEK='KOŠIR'"))
                  .toDouble(),
              50.0);
    EXPECT_EQ(
        valueChecksReport({&summary}),
        QStringLiteral("Vrednosti zunaj razpona (shranjene so, kot so bile zapisane; preverite jih): 2\n"
                       "  KOŠIR ANA, 5 A, 2005: ATT 50 (0,1 kg) ni mogoča (mogoče: 100–2500)\n"
                       "  NOVAK EVA, 5 B, 2005: T600 98 (s) je nenavadna (običajno: 120–300)"));

    // A long list is cut, with the count of the rest.
    const QList<PupilValueOutOfRange> many(32, summary.outOfRange.front());
    const QStringList lines = outOfRangeReport(many, many.size()).split(QLatin1Char('\n'));
    // A heading, 30 entries and one closing line naming the 2 left out.
    EXPECT_EQ(lines.size(), 1 + 30 + 1);
    EXPECT_EQ(lines.back(), QStringLiteral("  ... in še 2 (vse so v oknu Pregledi → Preverjanje podatkov)"));

    // A file of nonsense values: every value counted, only the first kept for the report.
    std::vector<Staged> nonsense;
    // Records born in 1997 and measured in 2007 keep the age the rules lines cover. Each record
    // has one impossible ATT.
    for (int i = 0; i < OutOfRangeKept + 20; ++i)
        nonsense.push_back({.priimek = QStringLiteral("KOŠIR%1").arg(i),
                            .ime = "ANA",
                            .rojstvo = QDate(1997, 3, 5),
                            .leto = 2007,
                            .meritve = results("50", "200")});
    stage(*dm, nonsense);
    const ImportSummary flood = import();
    EXPECT_EQ(flood.outOfRangeCount, OutOfRangeKept + 20);
    EXPECT_EQ(flood.outOfRange.size(), OutOfRangeKept);
    const QStringList floodLines = valueChecksReport({&flood}).split(QLatin1Char('\n'));
    // The heading shows the full count. The closing line counts every entry beyond the 30 shown,
    // kept or not.
    EXPECT_TRUE(floodLines.front().endsWith(QStringLiteral(": %1").arg(OutOfRangeKept + 20)));
    EXPECT_EQ(floodLines.back(),
              QStringLiteral("  ... in še %1 (vse so v oknu Pregledi → Preverjanje podatkov)")
                  .arg(OutOfRangeKept + 20 - 30));

    // A faulty rules file checks nothing and says so; the values are still stored.
    folder.writeFile(QStringLiteral("program/baza/meje-rezultatov.csv"), "2,10,2,ATT,100,2500,200\n");
    // A rules line with seven fields instead of nine leaves every value unchecked. 2006 is a new
    // year, so the record goes in without a question.
    stage(*dm, {{.priimek = "KOŠIR", .ime = "ANA", .leto = 2006, .meritve = results("50", "200")}});
    const ImportSummary faulty = import();
    EXPECT_EQ(faulty.resultsWritten, 1);
    EXPECT_TRUE(faulty.outOfRange.isEmpty());
    EXPECT_TRUE(valueChecksReport({&faulty}).endsWith(QStringLiteral("Vrednosti niso preverjene.")))
        << valueChecksReport({&faulty}).toStdString();
}

// The runs of one archive hand their pupils on; any other write between two
// runs (this program's, another program's, a run taken back) makes the next
// run read them again, so it finds exactly the stored pupils.
TEST_F(ImportEngine, RunsOfOneImportShareThePupilsWhileNothingElseWrites)
{
    // Carries the pupils read or added by one run on to the next. pupilReads counts how often the
    // pupil table had to be read.
    ImportSession session;
    auto run = [&](int leto, const QString& ime) {
        Staged s;
        s.leto = leto;
        s.ime = ime;
        stage(*dm, {s});
        // Each run replaces by school and year and shares the one session.
        return ImportStagedRecords(*dm, progress, QString(), ReplaceScope::SchoolYears, &session);
    };
    EXPECT_EQ(run(2001, QStringLiteral("ANA")).pupilsAdded, 1);
    // Reused without a new read, because the session already holds the Ana the first run added.
    EXPECT_EQ(run(2002, QStringLiteral("ANA")).pupilsReused, 1); // added by the run before
    EXPECT_EQ(session.pupilReads(), 1);

    {
        // Another program moves Ana's birthday: she is no longer the staged pupil.
        QSqlDatabase other = openDatabase(dm->db().databaseName(), QStringLiteral("drug program"));
        execSql(other, QStringLiteral("UPDATE T_UCENEC SET ROJSTVO='1995-03-06' WHERE IME='ANA'"));
        // The handle is dropped first, so the named connection is closed with no handle still
        // open.
        other = QSqlDatabase();
        closeDatabase(QStringLiteral("drug program"));
    }
    // The other write forces a new read. The stored Ana no longer has the staged birth date, so a
    // new Ana is added.
    EXPECT_EQ(run(2003, QStringLiteral("ANA")).pupilsAdded, 1);
    EXPECT_EQ(session.pupilReads(), 2);

    // This program renames her between two runs.
    exec(QStringLiteral("UPDATE T_UCENEC SET IME='BREDA' WHERE IME='ANA' AND ROJSTVO='1995-03-05'"));
    // A write through this program's own connection also forces a read, and that read finds the
    // renamed pupil.
    EXPECT_EQ(run(2004, QStringLiteral("BREDA")).pupilsReused, 1);
    EXPECT_EQ(session.pupilReads(), 3);

    // A run taken back leaves no pupil behind for the next one.
    exec(QStringLiteral("CREATE TRIGGER fail_run BEFORE INSERT ON T_VREDNOST "
                        "BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END"));
    // The rolled-back run adds CENE and then loses her, so the session must not keep her.
    EXPECT_THROW(run(2005, QStringLiteral("CENE")), DbError);
    exec(QStringLiteral("DROP TRIGGER fail_run"));
    // CENE is added exactly once, and no results row is left without its pupil.
    EXPECT_EQ(run(2006, QStringLiteral("CENE")).pupilsAdded, 1);
    EXPECT_EQ(count(QStringLiteral("T_UCENEC"), QStringLiteral("IME='CENE'")), 1);
    EXPECT_EQ(count(QStringLiteral("T_VREDNOST"),
                    QStringLiteral("ID_UCENEC NOT IN (SELECT ID_UCENEC FROM T_UCENEC)")),
              0);
}

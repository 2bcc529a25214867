// The entry workbook: its sheet-name rules, staging the pupils of a filled
// workbook, creating it for a year, and the import through the engine.
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/Sql.h"
#include "exchange/ClassWorkbook.h"
#include "exchange/StagingTable.h"
#include "support/TestData.h"

#include "support/QStringPrinting.h"
#include <QDate>
#include <QSqlQuery>

#include <gtest/gtest.h>
#include <limits>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Resolves a workbook fixture by name under tests/exchange/workbooks through sourcePath, so the
// staging tests below read the same files whatever directory they run from.
QString fixture(const char* name)
{
    return sourcePath(QStringLiteral("tests/exchange/workbooks/") + QLatin1String(name));
}

// Builds empty sheets that carry only the given names, so any message a case raises can only come
// from checking those names.
std::vector<WorkbookSheet> sheetsNamed(const QStringList& names)
{
    std::vector<WorkbookSheet> sheets;
    for (const QString& n : names)
        sheets.emplace_back(n);
    return sheets;
}

// The current calendar year as text. CreateClassWorkbook proposes it as the answer to the year
// prompt, so the test compares against it rather than against a fixed year.
QString thisYear()
{
    return QString::number(QDate::currentDate().year());
}

} // namespace

// Each case holds at least one bad or clashing name. The cases show the message patterns: the text
// before the first blank followed by "ni pravilno vpisan razred", which is empty for "5A" and
// "List1"; a separate message for a blank class letter ("5 "); and a clash message when two sheets
// fold to one class, by letter case ("5 a"), by the letters cut to three ("5 ABCD" is "5 ABC") or
// by a leading zero ("05").
TEST(ClassSheetNames, EveryNameIsCheckedBeforeAnythingIsStaged)
{
    struct Case
    {
        QStringList names;
        const char* message; // empty: accepted
    } cases[] = {
        {{"5 A", "List1"}, " ni pravilno vpisan razred"},
        {{"5 "}, "Oddelek ni pravilno vpisan !"},
        {{"peti A"}, "peti ni pravilno vpisan razred"},
        {{"5A"}, " ni pravilno vpisan razred"},
        {{"5 A", "6 B", "5 a"}, "Lista '5 A' in '5 a' sta za isti razred in oddelek (5 a)."},
        {{"5 ABC", "5 ABCD"}, "Lista '5 ABC' in '5 ABCD' sta za isti razred in oddelek (5 ABC)."},
        {{"05 A", "5 A"}, "Lista '05 A' in '5 A' sta za isti razred in oddelek (5 A)."},
    };
    // Each case gets a fresh prompter and staging table. The table is seeded with one record,
    // "prej", so the test can see that a refused workbook leaves the table untouched rather than
    // half filled.
    for (const Case& c : cases) {
        ScriptedPrompter prompter;
        prompter.allowMessages(QString::fromUtf8(c.message));
        StagingTable staging;
        staging.insert().setPriimek(QStringLiteral("prej"));
        EXPECT_THROW(stageClassWorkbook(prompter, sheetsNamed(c.names), {}, staging), SilentAbort)
            << c.names.join('|').toStdString();
        // Exactly one message per case: the first bad name stops the check, and no second prompt
        // follows it.
        ASSERT_EQ(prompter.asked.size(), 1) << c.names.join('|').toStdString();
        EXPECT_TRUE(prompter.asked[0].contains(QString::fromUtf8(c.message)))
            << prompter.asked[0].toStdString();
        EXPECT_EQ(staging.size(), 1) << "staging table touched for " << c.names.join('|').toStdString();
    }

    // Accepted names split at the first blank: "12 b" gives a two-digit class, "7 ABCD" keeps only
    // "ABC", and in "3  x" the letters after the first blank keep the second blank, giving " x".
    ScriptedPrompter prompter;
    const auto classes = checkClassSheets(prompter, sheetsNamed({"5 A", "7 ABCD", "12 b", "3  x"}));
    ASSERT_EQ(classes.size(), 4u);
    EXPECT_EQ(classes[0].razred, 5);
    EXPECT_EQ(classes[0].oddelek, QStringLiteral("A"));
    EXPECT_EQ(classes[1].oddelek, QStringLiteral("ABC"));
    EXPECT_EQ(classes[2].razred, 12);
    EXPECT_EQ(classes[3].oddelek, QStringLiteral(" x"));
}

// The same expectations run for the .xlsx and .xls copies of the entry fixture, so both readers
// must stage identically.
class StagingFixture : public ::testing::TestWithParam<const char*>
{
};

TEST_P(StagingFixture, PupilsOfRowsTwoToFortyNine)
{
    auto sheets = readWorkbook(fixture(GetParam()));
    // The fixture holds five sheets; only the first three are well named, and the other two would
    // stop staging with a message.
    sheets.resize(3); // "5 A", "7 ABCD", "6 B"; the two badly named sheets are tested above
    ScriptedPrompter prompter;
    StagingTable staging;
    // The triple becomes the school, type and year of every staged record, as the sola, vrsta and
    // leto checks below confirm.
    const QStringList cut = stageClassWorkbook(prompter, sheets, {4321, 2, 2005}, staging);
    // Only "6 B" is reported as cut, because it has names below row 49, the last pupil row; the
    // FixtureWorkbook test shows that its last row is 51.
    EXPECT_EQ(cut, QStringList({"6 B"}));
    // 5 A: five named rows (one row without a name is skipped); 7 ABCD: one; 6 B: rows 2..49.
    ASSERT_EQ(staging.size(), 5 + 1 + 48);
    // Each record went in front of the one before: the first read is last.
    EXPECT_EQ(staging.currentIndex(), 0);
    // The sheets are read in the order 5 A, 7 ABCD, 6 B, and each record is inserted at the front.
    // So the 48 records of 6 B take indices 0..47, with row 49 ("Učenec48") at 0. The single
    // record of 7 ABCD lands at 48, and the five of 5 A take 49..53.
    EXPECT_EQ(staging.at(0).priimek(), QStringLiteral("Učenec48"));
    EXPECT_EQ(staging.at(48).priimek(), QStringLiteral("Horvat"));
    EXPECT_EQ(staging.at(48).oddelek(), QStringLiteral("ABC"));
    EXPECT_EQ(staging.at(48).razred(), 7);

    struct Expected
    {
        const char* priimek;
        const char* ime;
        int spol;
        QDate born; // invalid: none
        const char* meritve;
    };
    // The fixture cell "Košir  Žan" has two blanks. The name splits at the first blank, and the
    // first name keeps the remaining blank, giving " Žan". The results column is compared as one
    // fixed-width text.
    const Expected rows[] = {
        {"Novak", "Ana", 1, QDate(1995, 3, 5), "1452 4512301801202540 15 95210"},
        {"Kovač", "Miha", 0, QDate(1996, 1, 1), "15,5 38 9281751182235 12 99220"}, // empty day: 1 January
        {"", "Ana", 1, QDate(1995, 11, 7), "1400     31                   "},
        {"Košir", " Žan", 0, QDate(1995, 2, 1), "1450 50 8331901102841 20 90200"},
        {"Zupan", "Eva", 1, QDate(1995, 2, 2), "1500 51                       "},
    };
    for (int i = 0; i < 5; ++i) {
        // The first row read from 5 A ends up at index 53, the last slot, so row i of the sheet
        // sits at 53 - i.
        const StagedRecord& r = staging.at(53 - i);
        const Expected& e = rows[i];
        EXPECT_EQ(r.priimek(), QString::fromUtf8(e.priimek)) << i;
        EXPECT_EQ(r.ime(), QString::fromUtf8(e.ime)) << i;
        EXPECT_EQ(r.spol(), e.spol) << i;
        EXPECT_EQ(dateFromSerial(r.rojstvo()), e.born) << i;
        EXPECT_EQ(r.meritve(), QString::fromUtf8(e.meritve)) << i;
        EXPECT_EQ(r.sola(), 4321);
        EXPECT_EQ(r.vrsta(), 2);
        EXPECT_EQ(r.leto(), 2005);
        EXPECT_EQ(r.razred(), 5);
        EXPECT_EQ(r.oddelek(), QStringLiteral("A"));
        // Workbook staging sets no EMŠO.
        EXPECT_TRUE(r.emso().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormats, StagingFixture, ::testing::Values("entry.xlsx", "entry.xls"));

// Columns 1 to 4 are day, month, year and name. The rows give 31 February, an all-empty date, a
// day and year without a month, and a day serial put in the day cell. None of them yields a birth
// date, yet every row is still staged.
TEST(ClassWorkbookStaging, BirthDatesThatAreNotDatesStayEmpty)
{
    WorkbookSheet sheet(QStringLiteral("5 A"));
    const QStringList rows[] = {
        {"31", "2", "1995", "A B"}, {"", "", "", "C D"}, {"5", "", "1995", "E F"}, {"34763", "", "", "G H"}};
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 4; ++c)
            sheet.setCell(2 + i, c + 1, rows[i][c]);
    }
    ScriptedPrompter prompter;
    StagingTable staging;
    stageClassWorkbook(prompter, {sheet}, {}, staging);
    ASSERT_EQ(staging.size(), 4);
    for (const StagedRecord& r : staging)
        EXPECT_FALSE(r.hasRojstvo()) << r.priimek().toStdString();
}

// Names below the last pupil row are reported however far down they lie: the
// cells are visited, not the rows up to the last one.
TEST(ClassWorkbookStaging, NamesFarBelowTheLastPupilRowAreReported)
{
    // In "far", the second name lies at the largest int row, so the check must visit the stored
    // cells and not loop over the rows. "near" has a name on row 49, which is still a pupil row,
    // and only a year far below it. So only "5 A" is reported, and two pupils are staged: one from
    // each sheet.
    WorkbookSheet far(QStringLiteral("5 A")), near(QStringLiteral("5 B"));
    far.setCell(2, 4, QStringLiteral("Novak Ana"));
    far.setCell(std::numeric_limits<int>::max(), 4, QStringLiteral("Daleč Spodaj"));
    near.setCell(49, 4, QStringLiteral("Zadnja Vrstica"));
    near.setCell(std::numeric_limits<int>::max(), 3, QStringLiteral("1995"));
    ScriptedPrompter prompter;
    StagingTable staging;
    EXPECT_EQ(stageClassWorkbook(prompter, {far, near}, {}, staging), QStringList({"5 A"}));
    EXPECT_EQ(staging.size(), 2);
}

// Four groups are in 2005, and the 2006 group must not appear. The 7 C group differs in type and
// school, which puts it first in the query order that the sheets then reverse.
TEST(CreateClassWorkbook, OneSheetPerClassInReverseOrderWithTheHeader)
{
    TestSchool school;
    school.group({.id = 1, .leto = 2005, .razred = 6, .oddelek = "A", .vrsta = 1, .sola = 10});
    school.group({.id = 2, .leto = 2005, .razred = 5, .oddelek = "B", .vrsta = 1, .sola = 10});
    school.group({.id = 3, .leto = 2005, .razred = 5, .oddelek = "A", .vrsta = 1, .sola = 10});
    school.group({.id = 4, .leto = 2005, .razred = 7, .oddelek = "C", .vrsta = 0, .sola = 11});
    school.group({.id = 5, .leto = 2006, .razred = 8, .oddelek = "A", .vrsta = 1, .sola = 10});
    const QString path = school.folder.path() + QStringLiteral("/razredi");
    // The save answer is given without an extension, and CreateClassWorkbook returns it with
    // ".xlsx" appended.
    school.prompter.expectInput(QStringLiteral("Vpis leta meritve"), QStringLiteral("2005"))
        .expectSaveFile(path);

    EXPECT_EQ(CreateClassWorkbook(*school.dm), path + QStringLiteral(".xlsx"));
    EXPECT_EQ(school.prompter.lastProposedText, thisYear());
    const auto sheets = readWorkbook(path + QStringLiteral(".xlsx"));
    QStringList names;
    for (const auto& s : sheets)
        names << s.name();
    // Query order: 7 C (type 0), 5 A, 5 B, 6 A.
    EXPECT_EQ(names, QStringList({"6 A", "5 B", "5 A", "7 C"}));
    QStringList header;
    for (int c = 1; c <= 17; ++c)
        header << sheets[0].cell(1, c);
    // Seventeen header columns are read, and the seventeenth is empty, so the header ends at 600m.
    EXPECT_EQ(header.join('|'),
              QStringLiteral("Dan rojstva|Mesec rojstva|Leto rojstva|Priimek in ime|Spol|ATV|"
                             "ATT|AKG|DPR|SDM|PON|DT|PRE|VZG|60m|600m|"));
    // "7 C" has no pupils, so its sheet holds the header row only.
    EXPECT_EQ(sheets[3].lastRow(), 1);
}

TEST(CreateClassWorkbook, StopsWithAMessageAndWritesNothing)
{
    TestSchool school;
    // Groups 1 and 2 are in different schools but give the same sheet name "5 A" once letter case
    // is ignored, which makes 2005 a clash year. 2006 is a sound year, and 2008's class name holds
    // a slash.
    school.group({.id = 1, .leto = 2005, .razred = 5, .oddelek = "A", .vrsta = 1, .sola = 10});
    school.group({.id = 2,
                  .leto = 2005,
                  .razred = 5,
                  .oddelek = "a",
                  .vrsta = 1,
                  .sola = 11}); // another school: the same sheet name
    school.group({.id = 3, .leto = 2006, .razred = 5, .oddelek = "A", .vrsta = 1, .sola = 10});
    school.group({.id = 5, .leto = 2008, .razred = 5, .oddelek = "A/B", .vrsta = 1, .sola = 10});

    // Each answer stops with its message: 2007 has no groups, and "2005 or 1=1" and the empty text
    // are not taken as a year.
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {QStringLiteral("2007"),
         "Za izbrano leto ni vnešenih oddelkov, zato ne morete kreirati excel dokumenta!"},
        {QStringLiteral("2005 or 1=1"), "Napačno vnešeno leto!"},
        {QStringLiteral(""), "Napačno vnešeno leto!"},
        {QStringLiteral("2005"), "Za leto 2005 sta vpisana dva oddelka z imenom '5 "},
        {QStringLiteral("2008"),
         "Oddelek '5 A/B' leta 2008 ne more dati imena lista (ime lista ne sme vsebovati znaka /)"},
    };
    for (const auto& [answer, message] : cases) {
        school.prompter.expectInput(QStringLiteral("Vpis leta meritve"), answer)
            .allowMessages(QString::fromUtf8(message));
        EXPECT_THROW(CreateClassWorkbook(*school.dm), SilentAbort) << answer->toStdString();
        EXPECT_TRUE(school.prompter.asked.last().startsWith(QString::fromUtf8(message)))
            << school.prompter.asked.last().toStdString();
    }
    // Cancel keeps the proposed year; the user then cancels the save dialog.
    if (QDate::currentDate().year() != 2006)
        school.group({.id = 4,
                      .leto = QDate::currentDate().year(),
                      .razred = 5,
                      .oddelek = "A",
                      .vrsta = 1,
                      .sola = 10});
    school.prompter.expectInput(QStringLiteral("Vpis leta meritve"), std::nullopt).expectSaveFile(QString());
    EXPECT_EQ(CreateClassWorkbook(*school.dm), QString());
    EXPECT_TRUE(school.prompter.done());
}

// A formula that the file holds without its value would read as an empty
// result; only the cells the import reads stop it.
TEST(ClassWorkbookStaging, AFormulaWithoutItsValueStopsNamingItsSheetAndCell)
{
    // The import reads rows 2 to 49 up to column 16. D7 is column 4 and P49 is column 16 on the
    // last pupil row, so both stop staging. The header row, row 50 and column 17 lie outside that
    // area.
    struct Case
    {
        int row, column;
        const char* message; // empty: read as usual
    } cases[] = {
        {7, 4, "Na listu '5 A' je v celici D7 formula, ki v delovnem zvezku nima izračunane vrednosti"},
        {49, 16, "Na listu '5 A' je v celici P49 formula"},
        {1, 6, ""},  // the header row
        {50, 6, ""}, // past the last pupil row
        {2, 17, ""}, // right of the results
    };
    for (const Case& c : cases) {
        WorkbookSheet sheet(QStringLiteral("5 A"));
        sheet.setCell(2, 4, QStringLiteral("Novak Ana"));
        sheet.markUncomputed(c.row, c.column);
        ScriptedPrompter prompter;
        prompter.allowMessages(QString::fromUtf8(c.message));
        StagingTable staging;
        staging.insert().setPriimek(QStringLiteral("prej"));
        // A non-empty message means the uncomputed cell lies where the import reads, so staging
        // must stop and leave the seeded "prej" record as the only one.
        if (*c.message) {
            EXPECT_THROW(stageClassWorkbook(prompter, {sheet}, {}, staging), SilentAbort) << c.message;
            ASSERT_EQ(staging.size(), 1);
            EXPECT_EQ(staging.begin()->priimek(), QStringLiteral("prej"));
        } else {
            // Outside the read area, the uncomputed cell is ignored: the single named pupil is
            // staged, and the user is not asked anything.
            stageClassWorkbook(prompter, {sheet}, {}, staging);
            EXPECT_EQ(staging.size(), 1);
            EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.asked.join('\n').toStdString();
        }
    }
}

// The report for parents against a pupil whose results, bands, percentages
// and percentiles are worked out by hand, the units parents read, and the
// file names of one PDF per pupil.
#include "analysis/Exemptions.h"
#include "analysis/ParentReport.h"
#include "analysis/ParentReportPdf.h"
#include "core/Errors.h"
#include "support/PdfText.h"
#include "support/TestData.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Expected texts below write a no-break space as '~' so the tables stay readable; nb turns each
// '~' into this character.
const QChar Nbsp(0x00A0);

// Takes the text by value, so replace works on the copy; "152,3~cm" becomes "152,3", U+00A0, "cm".
QString nb(QString text)
{
    return text.replace(QLatin1Char('~'), Nbsp);
}

// ŠPELA ČEBULJ (girl): 2022 3.A XT 48 | 2023 4.A no XT | 2024 5.A (below) | 2025 6.A (later: never shown).
// 2024 also has a stray row in 5.B (ATV 1000). TINE KOS is her classmate in 5.A.
// Evaluation bands: T 40/50/60 and XT 45/50/55 at 20/50/80 percent below.
class ParentReportTest : public ::testing::Test, public TestSchool
{
protected:
    // Each helper returns the new row's id; the two 2024 groups share year and grade and differ
    // only in class, which is what gives the stray row.
    ParentReportTest()
    {
        spela = pupil({.priimek = QStringLiteral("ČEBULJ"), .ime = QStringLiteral("ŠPELA"), .spol = Girl});
        tine = pupil({.priimek = QStringLiteral("KOS"), .ime = QStringLiteral("TINE")});
        const int a2022 = group({.leto = 2022, .razred = 3});
        const int a2023 = group({.leto = 2023, .razred = 4});
        const int a2024 = group({.leto = 2024, .razred = 5});
        const int b2024 = group({.leto = 2024, .razred = 5, .oddelek = QStringLiteral("B")});
        const int a2025 = group({.leto = 2025, .razred = 6});
        results(spela, a2022, everyTest(48));
        // The 600 m run and its T-score are cleared for 2023; the years test expects this year's
        // XT to be absent.
        results(spela, a2023, everyTest(50, {{"T600", QVariant()}, {"T600T", QVariant()}}));
        // Explicit 2024 row: PRET 0 comes out as an empty score with "ni ocene", and with no row
        // for test 9 that line reads "ni izmerjeno".
        results(spela, a2024,
                {{"ATV", 1523},
                 {"ATVT", 55},
                 {"ATT", 452},
                 {"ATTT", 62},
                 {"AKG", 12},
                 {"AKGT", 42},
                 {"DPR", 31},
                 {"DPRT", 45},
                 {"PON", 212},
                 {"PONT", 38},
                 {"DT", 22},
                 {"DTT", 52},
                 {"PRE", 45},
                 {"PRET", 0},
                 {"T60", 103},
                 {"T60T", 61},
                 {"T600", 168},
                 {"T600T", 50},
                 {"XT", 52.37}});
        // Taken only when no class is asked for; parentReport with class "a" must skip it.
        results(spela, b2024, {{"ATV", 1000}, {"ATVT", 20}});
        // Lies after the reported year, so it must appear neither in the lines nor in the years.
        results(spela, a2025, everyTest(70));
        results(tine, a2024, everyTest(50));
        // The exempted 2024 test's line shows this reason after "ni izmerjeno: ".
        setExemption(*dm, spela, 2024, QStringLiteral("SDM"), QStringLiteral("poškodba"));
        // The stored bands are replaced by three rows of kind 1, so percentages between them are
        // interpolated: T 45 lies half-way between 40 (20 %) and 50 (50 %), giving the 35 % of
        // test 4.
        exec(QStringLiteral("DELETE FROM T_VREDNOTENJE"));
        exec(QStringLiteral("INSERT INTO T_VREDNOTENJE (VRSTA,BOLJSI,T,XT) VALUES (1,20,40,45),(1,50,50,50),"
                            "(1,80,60,55)"));
        // Reopened after the DELETE and INSERT so the report works from these three rows.
        dm->openEvaluationBands();
    }

    // Ids filled in by the constructor and used by every test.
    int spela = 0, tine = 0;
};

} // namespace

TEST_F(ParentReportTest, EachTestInWordsWithUnitBandAndComparison)
{
    // The class is passed in lower case; the report gives it back as "A".
    const ParentReport r = parentReport(*dm, spela, 2024, 5, QStringLiteral("a"));
    EXPECT_EQ(r.name, QStringLiteral("Špela Čebulj"));
    EXPECT_EQ(r.grade, 5);
    EXPECT_EQ(r.oddelek, QStringLiteral("A"));
    struct Expected
    {
        int test;
        const char *name, *result, *score, *band, *comparison;
    };
    // Each row's test number is also its index into r.tests, from 1 to 11.
    const Expected table[] = {
        // the 5.A row, not the stray 5.B one; 55 lies half-way between 50 and 60
        {1, "Telesna višina", "152,3~cm", "55", "povprečno",
         "65. percentil med vrstniki istega spola in starosti"},
        {2, "Telesna teža", "45,2~kg", "62", "močno nad povprečjem",
         "80. percentil med vrstniki istega spola in starosti"},
        // the skinfold's T falls as it thickens: T 42 is a fold at the 100 - 26 = 74th percentile
        {3, "Kožna guba nadlahti", "12~mm", "42", "nad povprečjem",
         "74. percentil med vrstniki istega spola in starosti"},
        {4, "Dotikanje plošče z roko", "31~dotikov", "45", "povprečno",
         "boljši od 35~% vrstnikov istega spola in starosti"},
        {5, "Skok v daljino z mesta", "ni izmerjeno: poškodba", "", "", ""},
        {6, "Premagovanje ovir nazaj", "21,2~s", "38", "močno pod povprečjem",
         "boljši od manj kot 1~% vrstnikov istega spola in starosti"},
        {7, "Dviganje trupa", "22~dvigov", "52", "povprečno",
         "boljši od 56~% vrstnikov istega spola in starosti"},
        {8, "Predklon na klopici", "45~cm", "", "ni ocene", "za to starost ni podatkov o vrstnikih"},
        {9, "Vesa v zgibi", "ni izmerjeno", "", "", ""},
        {10, "Tek na 60 m", "10,3~s", "61", "močno nad povprečjem",
         "boljši od 80~% vrstnikov istega spola in starosti"},
        {11, "Tek na 600 m", "2~min 48~s", "50", "povprečno",
         "boljši od 50~% vrstnikov istega spola in starosti"},
    };
    // T 52 of test 7 gives 50 + 30 * 2/10 = 56 %; PON 212 is in tenths of a second, hence "21,2
    // s".
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        // Indexed by the test number, not by the table's position.
        const ParentLine& line = r.tests[size_t(e.test)];
        EXPECT_EQ(line.name, QString::fromUtf8(e.name));
        EXPECT_EQ(line.result, nb(QString::fromUtf8(e.result)));
        EXPECT_EQ(line.score, QString::fromUtf8(e.score));
        EXPECT_EQ(line.band, QString::fromUtf8(e.band));
        EXPECT_EQ(line.comparison, nb(QString::fromUtf8(e.comparison)));
        // only motor tests are coloured as better or worse
        EXPECT_EQ(line.colourBand.has_value(), e.test >= FirstMotorTest && !line.score.isEmpty());
    }
    // XT 52.37 is read at 52 on the XT bands: 50 + 30 * 2/5 = 62.
    EXPECT_EQ(r.overall.score, QStringLiteral("52,4"));
    // 52,4 lies between the XT bands at 50 and 55, so the band is the middle one.
    EXPECT_EQ(r.overall.band, QStringLiteral("povprečno"));
    EXPECT_EQ(r.overall.comparison, nb(QStringLiteral("boljši od 62~% vrstnikov istega spola in starosti")));
}

TEST_F(ParentReportTest, YearsUpToTheReportedOneAndNothingOfOtherPupils)
{
    // With class "A", the 5.A row is the one reported.
    const ParentReport r = parentReport(*dm, spela, 2024, 5, QStringLiteral("A"));
    ASSERT_EQ(r.years.size(), 3u); // 2025 lies after the year reported
    EXPECT_EQ(r.years[0].year, 2022);
    EXPECT_EQ(r.years[0].grade, 3);
    EXPECT_EQ(r.years[0].xt, 48.0);
    EXPECT_EQ(r.years[1].xt, std::nullopt);
    EXPECT_EQ(r.years[2].xt, 52.37);
    EXPECT_TRUE(r.normNotice.isEmpty()); // no default norm file in this folder

    // Without the class, the last row of the year counts: the stray 5.B row.
    const ParentReport anyRow = parentReport(*dm, spela, 2024);
    EXPECT_EQ(anyRow.oddelek, QStringLiteral("B"));
    // The stray 5.B row carries no XT, so no overall result is worked out.
    EXPECT_EQ(anyRow.overall.result, QStringLiteral("ni izračunan"));

    // TINE KOS has no row in 2022, so the report cannot be built and throws.
    EXPECT_THROW(parentReport(*dm, tine, 2022), AppError);

    // The class: each pupil once, in Slovenian order; each page names only its pupil.
    const std::vector<ParentReport> reports = classParentReports(*dm, 2024, 5, QStringLiteral("A"));
    // Only the two pupils of 5.A in 2024; Čebulj sorts before Kos.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].name, QStringLiteral("Špela Čebulj"));
    // Index 1 is body height, read from the 5.A row as in the single report.
    EXPECT_EQ(reports[0].tests[1].result, nb(QStringLiteral("152,3~cm")));
    EXPECT_EQ(reports[1].name, QStringLiteral("Tine Kos"));
    // One file holds every report of the class, one page each.
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("5a.pdf"));
    ASSERT_TRUE(writeParentReportsPdf(pdf, reports));
    ASSERT_EQ(pdfPageCount(pdf), 2);
    const QString first = pdfPageText(pdf, 1);
    // The year 2024 is printed as the school year 2023/2024.
    EXPECT_TRUE(first.contains(QStringLiteral("Poročilo za starše Špela Čebulj 5. A, šolsko leto 2023/2024")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Tek na 600 m 2 min 48 s 50 povprečno")))
        << first.toStdString();
    // Neither page may carry the other pupil's name.
    EXPECT_FALSE(first.contains(QStringLiteral("Kos"), Qt::CaseInsensitive));
    EXPECT_FALSE(pdfPageText(pdf, 2).contains(QStringLiteral("Čebulj"), Qt::CaseInsensitive));

    // A stopped batch leaves no file.
    const QString stopped = QDir(folder.path()).filePath(QStringLiteral("stopped.pdf"));
    // The callback gets the count done and the total; returning false once the first report is
    // done stops the batch, and the call returns false.
    EXPECT_FALSE(writeParentReportsPdf(stopped, reports, [](int done, int) { return done < 1; }));
    EXPECT_FALSE(QFile::exists(stopped));

    // A file that cannot be written is a failure naming the pupil; the one before it stays whole.
    const QString folderPath = QDir(folder.path()).filePath(QStringLiteral("5a"));
    // A directory created at the path of Kos Tine's file makes writing that one file fail.
    ASSERT_TRUE(QDir().mkpath(folderPath + QStringLiteral("/Kos Tine.pdf")));
    try {
        // Must throw IoError naming the failed pupil and how many of the total were written.
        writeParentReportFolder(folderPath, reports);
        ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
        EXPECT_TRUE(error.message().startsWith(
            QStringLiteral("Poročila ni mogoče zapisati: Tine Kos (zapisanih je 1 od 2).")))
            << error.message().toStdString();
    }
    // Čebulj's file, written first, is left whole with its one page.
    EXPECT_EQ(pdfPageCount(folderPath + QStringLiteral("/Čebulj Špela.pdf")), 1);
}

TEST(ParentReportTexts, ResultsInTheUnitsParentsRead)
{
    const struct
    {
        int test;
        double raw;
        const char* text;
    } table[] = {
        {1, 1238, "123,8~cm"},     {2, 269, "26,9~kg"}, {3, 12, "12~mm"},   {3, 12.5, "12,5~mm"},
        {4, 1, "1~dotik"},         {4, 2, "2~dotika"},  {4, 3, "3~dotiki"}, {4, 104, "104~dotiki"},
        {4, 21, "21~dotikov"},     {7, 0, "0~dvigov"},  {5, 152, "152~cm"}, {6, 212, "21,2~s"},
        {9, 12, "12~s"},           {10, 98, "9,8~s"},   {11, 59, "59~s"},   {11, 120, "2~min"},
        {11, 168.4, "2~min 48~s"},
    };
    // Raw values come in the test's own unit: height and weight in tenths (1238 gives 123,8 cm),
    // 60 m and obstacle times in tenths of a second.
    for (const auto& e : table)
        EXPECT_EQ(parentResultText(e.test, e.raw), nb(QString::fromUtf8(e.text))) << e.test << " " << e.raw;

    // Above 99 % the text says "več kot 99 %" rather than rounding to 100.
    EXPECT_EQ(betterThanText(99.6),
              nb(QStringLiteral("boljši od več kot 99~% vrstnikov istega spola in starosti")));
    // Below the 1st percentile the text turns to "pod 1. percentilom", and above the 99th to
    // "nad".
    EXPECT_EQ(percentileText(0.4),
              QStringLiteral("pod 1. percentilom med vrstniki istega spola in starosti"));
    EXPECT_EQ(percentileText(99.5),
              QStringLiteral("nad 99. percentilom med vrstniki istega spola in starosti"));

    // Runs of spaces fold to one and each part after a hyphen is capitalised.
    EXPECT_EQ(nameCase(QStringLiteral("ŽAN  ŽAGAR-KOS")), QStringLiteral("Žan Žagar-Kos"));
    // A name already in mixed case is kept as written.
    EXPECT_EQ(nameCase(QStringLiteral("McDonald")), QStringLiteral("McDonald"));
}

// Duplicates are counted regardless of letter case and of the Unicode form of a letter.
TEST(ParentReportFiles, NamesWritableAndUniqueWhateverTheLetterCase)
{
    // Only fileName and pupilId are set; the rest of each report stays default.
    std::vector<ParentReport> reports(7);
    const QStringList names = {QStringLiteral("Novak Ana"),          QStringLiteral("Novak Ana"),
                               QStringLiteral("NOVAK ana"),          QStringLiteral("Čebulj Špela"),
                               QStringLiteral("C\u030Cebulj Špela"), // the same, written as c + caron
                               QStringLiteral("Kos/Mali: Žan"),      QString()};
    for (size_t i = 0; i < reports.size(); ++i) {
        reports[i].fileName = names[int(i)];
        // The pupilId is used for the empty name: the seventh report becomes "Učenec 7.pdf".
        reports[i].pupilId = int(i) + 1;
    }
    // '/' and ':' turn into '-', and a repeated name gets " (2)", " (3)" in the order of the
    // reports.
    EXPECT_EQ(parentReportFileNames(reports),
              (QStringList{QStringLiteral("Novak Ana.pdf"), QStringLiteral("Novak Ana (2).pdf"),
                           QStringLiteral("NOVAK ana (3).pdf"), QStringLiteral("Čebulj Špela.pdf"),
                           QStringLiteral("Čebulj Špela (2).pdf"), QStringLiteral("Kos-Mali- Žan.pdf"),
                           QStringLiteral("Učenec 7.pdf")}));
}

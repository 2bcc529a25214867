// The class overview and the year's completeness against a small class whose
// counts, averages and medians are worked out by hand, and the stored
// reasons for tests not done.
#include "analysis/ClassOverview.h"
#include "analysis/ClassOverviewTable.h"
#include "analysis/Exemptions.h"
#include "analysis/ScoreBands.h"
#include "core/Errors.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// 2023/2024, class 5.A:
//   CERAR BOR (boy, 2012)  ATV 1900/66  SDM -, "opravičen"  DPR 30 (a stale "odsoten" too)  T600 200  XT 60
//   ČEH ANA (girl, 2013)   ATV 1400/40  SDM 152/0 (no norm)  T600 -, "poškodba"                 no XT
//   DOLENC EVA (girl, none) ATV -        SDM 190/55                                              no XT
//   ŽAGAR ŽAN (boy, 2013)  ATV 1500/50  SDM 150/45  T600 - ("odsoten" only in 2022/2023)       XT 50.5
// Also 5.B (FRANC, every test) and 5.A of 2022/2023 (ŽAGAR, every test).
// Bands: XT 45/50/55 at 20/50/80 percent.
class ClassOverviewTest : public ::testing::Test, public TestSchool
{
protected:
    ClassOverviewTest()
    {
        // LETO 2024 is the 2023/2024 school year, as the sheet title shows. The third group, 4.A
        // of 2023, gives ŽAGAR an earlier year whose results and reasons must never count.
        const int a = group({.leto = 2024, .razred = 5, .oddelek = QStringLiteral("A")});
        const int b = group({.leto = 2024, .razred = 5, .oddelek = QStringLiteral("B")});
        const int before = group({.leto = 2023, .razred = 4, .oddelek = QStringLiteral("A")});
        zagar = pupil({.priimek = QStringLiteral("ŽAGAR"),
                       .ime = QStringLiteral("ŽAN"),
                       .rojstvo = QStringLiteral("2013-03-01")});
        ceh = pupil({.priimek = QStringLiteral("ČEH"),
                     .ime = QStringLiteral("ANA"),
                     .rojstvo = QStringLiteral("2013-05-01"),
                     .spol = Girl});
        cerar = pupil({.priimek = QStringLiteral("CERAR"),
                       .ime = QStringLiteral("BOR"),
                       .rojstvo = QStringLiteral("2012-01-10")});
        // This birth date counts as none: the overview gives DOLENC no age.
        dolenc = pupil({.priimek = QStringLiteral("DOLENC"),
                        .ime = QStringLiteral("EVA"),
                        .rojstvo = QStringLiteral("1899-12-30"),
                        .spol = Girl});
        franc = pupil({.priimek = QStringLiteral("FRANC"), .ime = QStringLiteral("JAN")});
        results(zagar, a, {{"ATV", 1500}, {"ATVT", 50}, {"SDM", 150}, {"SDMT", 45}, {"XT", 50.5}});
        // SDMT 0 stands for a result without a norm. Averages and medians of T leave it out.
        results(ceh, a, {{"ATV", 1400}, {"ATVT", 40}, {"SDM", 152}, {"SDMT", 0}});
        results(cerar, a,
                {{"ATV", 1900},
                 {"ATVT", 66},
                 {"DPR", 30},
                 {"DPRT", 55},
                 {"T600", 200},
                 {"T600T", 48},
                 {"XT", 60}});
        results(dolenc, a, {{"SDM", 190}, {"SDMT", 55}});
        results(franc, b, everyTest(50));
        results(zagar, before, everyTest(50));
        // Test codes are matched regardless of case, as "dpr" here and "t600" later show. CERAR's
        // DPR reason sits beside a value and is expected to be ignored.
        setExemption(*dm, cerar, 2024, QStringLiteral("SDM"), QStringLiteral("opravičen"));
        setExemption(*dm, cerar, 2024, QStringLiteral("dpr"), QStringLiteral("odsoten"));
        setExemption(*dm, ceh, 2024, QStringLiteral("T600"), QStringLiteral("poškodba"));
        setExemption(*dm, zagar, 2023, QStringLiteral("T600"), QStringLiteral("odsoten"));
        // The evaluation bands are replaced with three type-1 rows. Reopening them afterwards
        // makes the overview use the new rows, not the ones loaded before.
        exec(QStringLiteral("DELETE FROM T_VREDNOTENJE"));
        exec(QStringLiteral("INSERT INTO T_VREDNOTENJE (VRSTA,BOLJSI,T,XT) VALUES (1,20,40,45),(1,50,50,50),"
                            "(1,80,60,55)"));
        dm->openEvaluationBands();
    }

    int zagar = 0, ceh = 0, cerar = 0, dolenc = 0, franc = 0;
};

// Indexes of four tests in the overview's per-test arrays. Test 2 is used unnamed below as a test
// no pupil did.
constexpr int ATV = 1, DPR = 4, SDM = 5, T600 = 11;

} // namespace

TEST_F(ClassOverviewTest, PupilsInSlovenianOrderWithAgeValuesReasonsAndXtPercent)
{
    // The section is matched regardless of case, and the overview returns it as stored, "A".
    const ClassOverview overview = classOverview(*dm, 2024, 5, QStringLiteral("a"));
    EXPECT_EQ(overview.oddelek, QStringLiteral("A"));
    ASSERT_EQ(overview.pupils.size(), 4u);
    QStringList order;
    for (const OverviewPupil& p : overview.pupils)
        order << p.priimek;
    // Slovenian order puts Č after C and Ž last, unlike plain code-point order.
    EXPECT_EQ(order, (QStringList{"CERAR", "ČEH", "DOLENC", "ŽAGAR"}));

    const OverviewPupil& cerarRow = overview.pupils[0];
    EXPECT_EQ(cerarRow.age, 12);
    EXPECT_TRUE(cerarRow.tests[SDM].exempt());
    EXPECT_EQ(cerarRow.tests[SDM].exemption, QStringLiteral("opravičen"));
    // A value counts as tested even where a reason is stored.
    EXPECT_TRUE(cerarRow.tests[DPR].tested()); // a value makes the stored reason moot
    EXPECT_EQ(cerarRow.xtPercentBetter, QStringLiteral("20,0"));
    EXPECT_EQ(overview.pupils[1].tests[T600].exemption, QStringLiteral("poškodba"));
    EXPECT_EQ(overview.pupils[2].age, std::nullopt); // no birth date
    const OverviewPupil& zagarRow = overview.pupils[3];
    EXPECT_EQ(zagarRow.age, 11);
    // ŽAGAR's T600 reason is stored for 2023, so in 2024 the test is missing, not exempt.
    EXPECT_TRUE(zagarRow.tests[T600].missing());                 // the reason belongs to the year before
    EXPECT_EQ(zagarRow.xtPercentBetter, QStringLiteral("44,0")); // XT 50.5 read as 51
}

TEST_F(ClassOverviewTest, SummaryCountsAveragesAndMedians)
{
    const ClassOverview overview = classOverview(*dm, 2024, 5, QStringLiteral("A"));
    struct Expected
    {
        int test, tested, missing, exempt;
        std::optional<double> average, median, averageT, medianT;
    };
    const Expected table[] = {
        {ATV, 3, 1, 0, 1600, 1500, 52, 50}, // T 40, 50, 66
        {SDM, 3, 0, 1, 164, 152, 50, 50},   // T 0 (no norm) left out of 45, 0, 55
        {DPR, 1, 3, 0, 30, 30, 55, 55},     // a stale reason beside a value is not counted
        {T600, 1, 2, 1, 200, 200, 48, 48},  // ŽAGAR's reason of 2023 does not count
        {2, 0, 4, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(TestCodes[e.test]);
        const TestSummary& s = overview.tests[e.test];
        EXPECT_EQ(s.tested, e.tested);
        EXPECT_EQ(s.missing, e.missing);
        EXPECT_EQ(s.exempt, e.exempt);
        EXPECT_EQ(s.average, e.average);
        EXPECT_EQ(s.median, e.median);
        EXPECT_EQ(s.averageT, e.averageT);
        EXPECT_EQ(s.medianT, e.medianT);
    }
    // XT: CERAR and ŽAGAR have it; ČEH lacks it for an exempt motor test, DOLENC for missing ones.
    EXPECT_EQ(overview.xt.tested, 2);
    EXPECT_EQ(overview.xt.exempt, 1);
    EXPECT_EQ(overview.xt.missing, 1);
    // XT 60 and 50.5 give a mean of 55.25; with two values the median is the same mean.
    EXPECT_EQ(overview.xt.average, 55.25);
    EXPECT_EQ(overview.xt.median, 55.25);

    // The whole grade adds 5.B; other years never count.
    const ClassOverview grade = classOverview(*dm, 2024, 5);
    // The grade overview, called without a section, includes FRANC of 5.B. The 4.A group of 2023
    // is not included.
    EXPECT_EQ(grade.pupils.size(), 5u);
    EXPECT_EQ(grade.tests[ATV].tested, 4);
    EXPECT_EQ(grade.tests[ATV].median, 1450); // 50, 1400 | 1500, 1900: the mean of the middle two
    // An unknown section yields an empty overview, not an error.
    EXPECT_TRUE(classOverview(*dm, 2024, 5, QStringLiteral("C")).pupils.empty());
}

TEST_F(ClassOverviewTest, CompletenessPerClassAndTestLeavesExemptOut)
{
    const Completeness c = completeness(*dm, 2024);
    ASSERT_EQ(c.classes.size(), 2u);
    const CompletenessRow& a = c.classes[0];
    EXPECT_EQ(a.oddelek, QStringLiteral("A"));
    EXPECT_EQ(a.pupils, 4);
    // 44 tests: ATV 3 + SDM 3 + DPR 1 + T600 1 tested, SDM and T600 one exempt each.
    EXPECT_EQ(a.tested, 8);
    EXPECT_EQ(a.exempt, 2);
    EXPECT_EQ(a.missing, 34);
    EXPECT_EQ(a.tests[SDM].exempt, 1);
    EXPECT_EQ(percentTestedText(a.tests[SDM].tested, a.tests[SDM].missing), QStringLiteral("100,0 %"));
    // The percentage takes tested out of tested plus missing: 8 of 42 is 19.0 %. For SDM, 3 of 3
    // is 100.0 % despite its exempt pupil.
    EXPECT_EQ(percentTestedText(a.tested, a.missing), QStringLiteral("19,0 %")); // 8 of 42
    EXPECT_EQ(c.classes[1].tested, 11);
    EXPECT_EQ(c.total.pupils, 5);
    // The totals add both sections: 8 + 11 tested. All missing and exempt results are in 5.A.
    EXPECT_EQ(c.total.tested, 19);
    EXPECT_EQ(c.total.missing, 34);
    EXPECT_EQ(c.total.exempt, 2);
    EXPECT_EQ(percentTestedText(0, 0), QString()); // nothing due: no percent, not 0 or 100
    // A year without groups yields no rows.
    EXPECT_TRUE(completeness(*dm, 2030).classes.empty());
}

TEST_F(ClassOverviewTest, SheetShowsReasonsAndTheSummaryUnderEachTest)
{
    const TableSheet sheet = classOverviewSheet(classOverview(*dm, 2024, 5, QStringLiteral("A")));
    EXPECT_EQ(sheet.title, QStringLiteral("Pregled oddelka 5.A, šolsko leto 2023/2024"));
    const QStringList& heading = sheet.header.at(0);
    // The sheet heads each test's value column with its unit in parentheses and places its T
    // column immediately after.
    const int sdm = int(heading.indexOf(QStringLiteral("SDM (cm)")));
    ASSERT_GT(sdm, 0);
    EXPECT_EQ(heading.value(sdm + 1), QStringLiteral("SDM T"));
    EXPECT_EQ(tableCellText(sheet.rows[0][size_t(sdm)]), QStringLiteral("opravičen"));
    // Column 4 holds the pupil's sex: M for ŽAGAR, Ž for ČEH.
    EXPECT_EQ(tableCellText(sheet.rows[3][4]), QStringLiteral("M"));
    EXPECT_EQ(tableCellText(sheet.rows[1][4]), QStringLiteral("Ž"));
    // After the four pupils and an empty row: average, median, tested, missing, exempt.
    ASSERT_EQ(sheet.rows.size(), 10u);
    EXPECT_EQ(tableCellText(sheet.rows[5][1]), QStringLiteral("Povprečje"));
    EXPECT_EQ(tableCellText(sheet.rows[5][size_t(sdm)]), QStringLiteral("164,0"));
    EXPECT_EQ(tableCellText(sheet.rows[5][size_t(sdm) + 1]), QStringLiteral("50,0"));
    EXPECT_EQ(tableCellText(sheet.rows[6][size_t(sdm)]), QStringLiteral("152,0"));
    EXPECT_EQ(tableCellText(sheet.rows[9][size_t(sdm)]), QStringLiteral("1"));
    // The last column is XT, whose average is written with two decimals.
    EXPECT_EQ(tableCellText(sheet.rows[5].back()), QStringLiteral("55,25"));
}

TEST_F(ClassOverviewTest, ReasonsAreReplacedClearedAndRefused)
{
    const auto reason = [&](int pupil, const char* test) {
        return value(
            QStringLiteral("SELECT RAZLOG FROM T_OPRAVICILO WHERE ID_UCENEC=:p AND LETO_MERITVE=2024 "
                           "AND TEST=:t"),
            {{QStringLiteral(":p"), pupil}, {QStringLiteral(":t"), QString::fromLatin1(test)}});
    };
    // A second reason for the same pupil, year and test replaces the first. The lowercase code is
    // stored as "T600".
    setExemption(*dm, ceh, 2024, QStringLiteral("t600"), QStringLiteral("odsoten"));
    EXPECT_EQ(reason(ceh, "T600").toString(), QStringLiteral("odsoten"));
    // An empty reason deletes the stored row rather than storing an empty string.
    setExemption(*dm, ceh, 2024, QStringLiteral("T600"), QString());
    EXPECT_FALSE(reason(ceh, "T600").isValid());

    // Both refused calls throw AppError, and the ATV check shows that nothing is stored.
    EXPECT_THROW(setExemption(*dm, ceh, 2024, QStringLiteral("ATV"), QStringLiteral("bolan")), AppError);
    EXPECT_THROW(setExemption(*dm, ceh, 2024, QStringLiteral("XT"), QStringLiteral("odsoten")), AppError);
    EXPECT_FALSE(reason(ceh, "ATV").isValid());
}

TEST(ScoreBands, FiveBandsAroundTheAverageAndNoneWithoutANorm)
{
    // T-scores are rounded before banding: 39.4 stays in band 1 and 39.5 goes to band 2. Bands 2
    // to 4 begin at 40, 45 and 56, and band 5 at 61. Both 0 and a missing score give no band.
    const std::pair<std::optional<double>, std::optional<int>> table[] = {{11.0, 1},
                                                                          {39.0, 1},
                                                                          {39.4, 1},
                                                                          {39.5, 2},
                                                                          {44.0, 2},
                                                                          {45.0, 3},
                                                                          {55.0, 3},
                                                                          {56.0, 4},
                                                                          {60.0, 4},
                                                                          {61.0, 5},
                                                                          {89.0, 5},
                                                                          {0.0, std::nullopt},
                                                                          {std::nullopt, std::nullopt}};
    for (const auto& [t, band] : table)
        EXPECT_EQ(scoreBand(t), band) << (t ? *t : -1.0);
    EXPECT_EQ(scoreBandName(3), QStringLiteral("povprečno"));
}

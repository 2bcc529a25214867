// The chart model of an analysis: bars, colours, ranges, grid colouring,
// the percent-better labels and the notes of older databases.
#include "analysis/AnalysisBuilder.h"
#include "analysis/Notes.h"
#include "analysis/PercentBetter.h"
#include "support/TestData.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

// The label is 100 minus the band percentage read at x, interpolated linearly between neighbouring
// bands and held at the first or last band beyond the ends. For example, 55 lies halfway between
// 50 (50) and 60 (80), which gives 65 and so "35,0". For 43 it is 20 + 0.3 * 30 = 29, giving
// "71,0". Below the first band, 35 gives "100" with no decimal, while an empty band list gives
// "100,0".
TEST(PercentBetter, InterpolatesBetweenBandsAndStopsAtTheEnds)
{
    const BandRows rows{{40, 20}, {50, 50}, {60, 80}};
    const std::pair<int, const char*> cases[] = {{55, "35,0"}, {50, "50,0"}, {35, "100"}, {40, "80,0"},
                                                 {60, "20,0"}, {70, "20,0"}, {43, "71,0"}};
    for (const auto& [x, label] : cases)
        EXPECT_EQ(PercentBetter(rows, x), QString::fromLatin1(label)) << x;
    EXPECT_EQ(PercentBetter({}, 50), QStringLiteral("100,0"));
    // Three significant digits, one decimal.
    EXPECT_EQ(PercentBetter({{40, 0.04}, {60, 0.05}}, 60), QStringLiteral("100,0"));
    // Beyond the only band: 100 - 87.66 = 12.34, which is cut to "12,3". Likewise 100 - 98.766 =
    // 1.234 gives "1,2".
    EXPECT_EQ(PercentBetter({{40, 87.66}}, 45), QStringLiteral("12,3"));
    EXPECT_EQ(PercentBetter({{40, 98.766}}, 45), QStringLiteral("1,2"));
}

TEST(PercentBetter, ReadsTheOpenBandsAndGivesZeroWhenTheyCannotBeRead)
{
    TestSchool school;
    fillSmallSchool(*school.dm);
    // The T-score bands and the XT bands differ, so the same 55 gives 35 for a test score but 20
    // for XT.
    EXPECT_EQ(PercentBetterT(school.dm->A_VREDNOTENJE(), 55), QStringLiteral("35,0"));
    EXPECT_EQ(PercentBetterXT(school.dm->A_VREDNOTENJE(), 55), QStringLiteral("20,0"));
    // Closing the dataset makes the bands unreadable, and both helpers then return "0" instead of
    // failing.
    school.dm->A_VREDNOTENJE().close();
    EXPECT_EQ(PercentBetterT(school.dm->A_VREDNOTENJE(), 55), QStringLiteral("0"));
    EXPECT_EQ(PercentBetterXT(school.dm->A_VREDNOTENJE(), 55), QStringLiteral("0"));
}

// Every year of up to 25 has its own colour, clearly apart from the others
// and from the white background.
TEST(ChartColours, EveryYearUpTo25HasAColourOfItsOwn)
{
    // Euclidean distance between the two colours in RGB space; every year's colour must keep at
    // least 60 from white and 40 from every earlier year.
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
    };
    for (int i = 1; i <= 25; ++i) {
        EXPECT_GT(distance(seriesColour(i), Qt::white), 60) << i;
        for (int j = 1; j < i; ++j)
            EXPECT_GT(distance(seriesColour(i), seriesColour(j)), 40) << i << " and " << j;
    }
    EXPECT_EQ(seriesColour(1), QColor(255, 0, 0));
    // The palette repeats after 25 years, so year 26 takes the colour of year 1.
    EXPECT_EQ(seriesColour(26), seriesColour(1));
}

// A T-score of 0 (a pupil's stored 0 arrives as 0,01) has no norm behind it.
TEST(ScoreText, ZeroIsADash)
{
    // Anything below 0.5 is a dash, so a stored 0 that a pupil analysis shows as 0.01 still reads
    // as no norm. Other values get one decimal with a comma, and 12.25 shows as "12,3".
    const std::pair<double, const char*> cases[] = {{0.0, "\u2014"}, {0.01, "\u2014"}, {0.49, "\u2014"},
                                                    {55.01, "55,0"}, {0.5, "0,5"},     {12.25, "12,3"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(scoreText(value), QString::fromUtf8(text)) << value;
    EXPECT_TRUE(isScoreField(QStringLiteral("SDMT")));
    EXPECT_TRUE(isScoreField(QStringLiteral("XT")));
    // ATT and DT end in T but are raw results, not score fields.
    for (const char* field : {"ATT", "DT", "LETO_MERITVE", "SDM"})
        EXPECT_FALSE(isScoreField(QString::fromLatin1(field))) << field;
}

TEST(ChartRange, FixedOrAdaptedSymmetricAboutFifty)
{
    struct Case
    {
        double min, max;
        bool adapt;
        double wantMin, wantMax;
    };
    // The adapted range takes the larger distance of min or max from 50, multiplies it by 1.2 and
    // rounds. For 45..55 that is 5 * 1.2 = 6, giving 44..56; for 38..70 it is 20 * 1.2 = 24,
    // giving 26..74. Without adapting, the range is always 12..88.
    const Case cases[] = {
        {45, 55, true, 44, 56},    {38, 70, true, 26, 74},
        {5, 95, false, 12, 88},    {48, 50, true, 48, 52}, // half 2: 52.4 rounds to 52
        {50, 52.5, true, 47, 53},                          // half 2.5: 53 exactly
        {50, 51.25, true, 48, 52},                         // 52.5 rounds half to even: 52
        {50, 50, true, 12, 88},                            // nothing away from 50: the fixed range
    };
    for (const Case& c : cases) {
        const AxisRange r = axisRangeFor(c.min, c.max, c.adapt);
        EXPECT_EQ(r.min, c.wantMin) << c.min << ".." << c.max;
        EXPECT_EQ(r.max, c.wantMax) << c.min << ".." << c.max;
    }
    for (auto [rows, width] : {std::pair{4, 98.0}, {5, 93.0}, {7, 98.0}, {8, 93.0}, {9, 93.0}, {10, 98.0}})
        EXPECT_EQ(barWidthFor(rows), width) << rows;
}

TEST(ChartModel, BarsFromTheAnalysisRows)
{
    TestSchool school;
    fillSmallSchool(*school.dm);
    school.exec(QStringLiteral("UPDATE T_NASTAVITVE SET PRILAGODIGRAF=1, PRIKAZUJREFERENCNE=0"));
    // The dataset is reopened so that the chart reads the settings just written to T_NASTAVITVE.
    school.dm->A_NASTAVITVE().close();
    school.dm->A_NASTAVITVE().open();
    // ANA's stored zero scores no norm: shown as 50, like an empty one, and not in the range.
    school.exec(QStringLiteral("UPDATE T_VREDNOST SET AKGT=0, PRET=84 WHERE ID_UCENEC=1 AND ID_MERITEV=1"));

    AnalysisSelection s = defaultSelection(QDate(2021, 5, 1));
    s.kind = AnalysisKind::Pupil;
    s.letoOdU = 2019;
    s.letoDoU = 2021;
    s.pupilState = AnalysisSelection::PupilState::Chosen;
    s.pupil.id = 1;
    const ChartModel m = BuildAnalysis(*school.dm, s).chart;
    ASSERT_EQ(m.series.size(), 3u);
    EXPECT_EQ(m.series[0].title, QStringLiteral("2019"));
    EXPECT_NEAR(m.series[0].values[0], 60.01, 1e-9);
    EXPECT_EQ(m.series[0].values[2], 50.0);              // AKG
    EXPECT_NEAR(m.series[1].values[9], 50.0, 1e-9);      // T60 empty in 2020
    // XT is drawn from the top, so its bar height is 100 minus the pupil's XT.
    EXPECT_NEAR(m.series[0].xtValue, 100 - 60.01, 1e-9); // XT stands at 100 - XT on the downward axis
    EXPECT_EQ(m.series[1].xtValue, 50.0);                // no XT in 2020
    EXPECT_EQ(m.series[2].colour, seriesColour(3));
    // Scores 60,01..84,01: half range 34.01, 50 + 34.01 * 1.2 = 90.81 -> 91.
    EXPECT_EQ(m.axisMax, 91.0);
    // The range is symmetric about 50, so the lower end is 50 - 41 = 9.
    EXPECT_EQ(m.axisMin, 9.0);
    EXPECT_EQ(m.barWidthPercent, 98.0);
    EXPECT_EQ(m.marginPercent, 5);
    EXPECT_FALSE(m.showReferences);
}

TEST(GridColours, YearTScoresAndXtTakeTheColourOfTheirYear)
{
    ChartModel m;
    for (int year : {2018, 2019}) {
        ChartSeries s;
        s.title = QString::number(year);
        // 2019 is series 2, whose colour the checks below expect to be (0, 128, 0).
        s.colour = seriesColour(year - 2017);
        m.series.push_back(s);
    }
    for (const char* field : {"LETO_MERITVE", "ATVT", "ATTT", "DTT", "T60T", "T600T", "XT"})
        EXPECT_EQ(gridCellColour(m, QString::fromLatin1(field), QStringLiteral("2019")), QColor(0, 128, 0))
            << field;
    for (const char* field : {"ATV", "ATT", "DT", "T60", "T600", "PRE"})
        EXPECT_FALSE(gridCellColour(m, QString::fromLatin1(field), QStringLiteral("2019"))) << field;
    // A year without a chart series gets no cell colour.
    EXPECT_FALSE(gridCellColour(m, QStringLiteral("ATVT"), QStringLiteral("2020")));
}

TEST(Notes, AnOldRtfNoteIsShownAsItsText)
{
    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl "
        ";\\red0\\green0\\blue0;}\r\n"
        "{\\*\\generator Msftedit;}\\viewkind4\\pard\\f0\\fs20 Rezultati so \\b zelo\\b0  dobri\\par\r\n"
        "U\\'e8enci \\u353?ole\\tab 5\\{x\\}\\par\r\n}");
    EXPECT_TRUE(isRtfNote(rtf));
    // \par becomes a line break with the final one dropped, \tab becomes a tab, and escaped braces
    // stay as braces. Character escapes turn into the letters shown, while formatting words such
    // as \b and the header groups leave no text.
    EXPECT_EQ(rtfToPlainText(rtf), QStringLiteral("Rezultati so zelo dobri\nUčenci šole\t5{x}"));
    EXPECT_FALSE(isRtfNote(QStringLiteral("<p>Opomba</p>")));
    EXPECT_TRUE(notesToHtml(rtf).contains(QStringLiteral("Učenci")));
}

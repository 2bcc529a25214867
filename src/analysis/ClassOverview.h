// The class overview: every pupil of a class (or of a whole grade) in one
// school year with the eleven raw values, their T-scores and XT, and per test
// the class's average, median, number tested, missing and exempt. Also the
// school's completeness for a year: per class and test, tested, missing and
// exempt. Plain values for the window, the command line and the tables.
#pragma once

#include "core/TestTables.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace gibomer {

class TDM;

// One test of one pupil. A test without a raw value is exempt when a reason
// is stored for it, otherwise missing; a raw value makes a stored reason moot.
struct OverviewCell
{
    std::optional<double> raw;
    std::optional<double> t; // NULL T-score, or 0 when no norm applied
    QString exemption;       // the reason, only when raw is empty

    bool tested() const { return raw.has_value(); }
    bool exempt() const { return !raw && !exemption.isEmpty(); }
    bool missing() const { return !raw && exemption.isEmpty(); }
};

struct OverviewPupil
{
    int id = 0;
    QString priimek;
    QString ime;
    int spol = 0;
    int razred = 0;
    QString oddelek;
    // The age reached in the calendar year in which the school year ends (the
    // age the norms are read for); none without a birth date.
    std::optional<int> age;
    std::array<OverviewCell, TestCount + 1> tests; // 1..11; entry 0 unused
    std::optional<double> xt;
    // The percentage of better results for XT (rounded to a whole score), from
    // the evaluation bands; empty without XT.
    QString xtPercentBetter;
};

// Counts and statistics of one test (or of XT) over the listed pupils.
// Averages and medians of T-scores leave out 0 (no norm applied).
struct TestSummary
{
    int tested = 0;
    int missing = 0;
    int exempt = 0;
    std::optional<double> average;
    std::optional<double> median;
    std::optional<double> averageT;
    std::optional<double> medianT;
};

struct ClassOverview
{
    int year = 0;
    int grade = 0;
    QString oddelek;                              // empty: the whole grade
    std::vector<OverviewPupil> pupils;            // Slovenian order of surname, then first name
    std::array<TestSummary, TestCount + 1> tests; // 1..11
    // XT: tested = pupils with XT; exempt = without XT and with a motor test
    // exempt; missing = the others. Its statistics are in average and median.
    TestSummary xt;
};

// A median of the values (the mean of the two middle ones for an even count).
std::optional<double> medianOf(std::vector<double> values);

// Throws DbError when the database refuses the statement.
ClassOverview classOverview(TDM& dm, int year, int grade, const std::optional<QString>& oddelek = {});

// The school's completeness for a year: one row per class (grade and class
// label; groups of the same class in the year count together).
struct CompletenessRow
{
    int razred = 0;
    QString oddelek;
    int pupils = 0;
    std::array<TestSummary, TestCount + 1> tests; // 1..11; only the counts are filled
    int tested = 0, missing = 0, exempt = 0;      // over all eleven tests
};

// Tested out of the tests that were due: tested / (tested + missing), in
// percent; exempt tests are not due. None when nothing was due.
std::optional<double> percentTested(int tested, int missing);

struct Completeness
{
    int year = 0;
    std::vector<CompletenessRow> classes; // by grade, then class label
    CompletenessRow total;                // the whole school (razred 0)
};

Completeness completeness(TDM& dm, int year);

} // namespace gibomer

// The report for parents: one pupil's results of one school year in plain
// words (each test by its name, the result in the units parents read, a band
// in words and the comparison with pupils of the same sex and age), and the
// pupil's overall motor score over the years up to it. Nothing about any other
// pupil goes into it.
#pragma once

#include "core/TestTables.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace gibomer {

class TDM;
class ResultTable;
struct EvaluationBands;

// One line of the report's table. A test not done, or done without a norm
// for the pupil's age, leaves score, band and comparison empty and says so
// in `result` or `band`.
struct ParentLine
{
    QString name;       // "Telesna višina", "Skupni gibalni rezultat"
    QString result;     // "152,3 cm", "ni izmerjeno", "ni izmerjeno: poškodba"
    QString score;      // the T-score ("55"; the overall score "52,4"); empty for none
    QString band;       // "povprečno", ...; "ni ocene" without a norm
    QString comparison; // "boljši od 63 % vrstnikov ..." or "40. percentil med vrstniki ..."
    // 1..5 when the band is coloured (motor tests and the overall score).
    std::optional<int> colourBand;
};

// One school year of the development chart.
struct ParentYear
{
    int year = 0;  // the school year by its ending year
    int grade = 0; // RAZRED of the pupil's group that year
    std::optional<double> xt;
};

struct ParentReport
{
    int pupilId = 0;
    QString name;     // "Ana Novak", as parents write it
    QString fileName; // "Novak Ana": surname first, for sorting files
    int year = 0;     // the school year reported, by its ending year
    int grade = 0;
    QString oddelek;
    QString schoolName;
    QDate printedOn;
    std::array<ParentLine, TestCount + 1> tests; // 1..11; entry 0 unused
    ParentLine overall;                          // XT
    std::vector<ParentYear> years;               // ascending, up to and including `year`
    QString normNotice;                          // the default-norms line when they score a year shown
};

// The result in the units parents read: height in cm with one decimal,
// weight in kg, the skinfold in mm, the 600 m run in minutes and seconds,
// counts as words ("32 dotikov").
QString parentResultText(int test, double raw);
// "boljši od 63 % vrstnikov istega spola in starosti" for the percentage of
// peers below; under 1 and over 99 are said as such.
QString betterThanText(double percentBelow);
// "40. percentil med vrstniki istega spola in starosti".
QString percentileText(double percentBelow);
// A name kept in capitals (as imports store them) in ordinary case: "ŽAN
// ŽAGAR-KOS" -> "Žan Žagar-Kos"; a name in mixed case stays as it is.
QString nameCase(const QString& name);

// The report of a pupil for a school year. With grade and class given, the
// results row of that group is taken when the pupil has more than one that
// year. Throws AppError when the pupil has no results in that year, DbError
// when the database refuses a statement.
ParentReport parentReport(TDM& dm, int pupil, int year, std::optional<int> grade = {},
                          const QString& oddelek = {});
// The reports of every pupil of a class in a school year, in the order of the
// class overview (each pupil once). Empty when the class has no results.
std::vector<ParentReport> classParentReports(TDM& dm, int year, int grade, const QString& oddelek);

// The school year a pupil's analysis reports on: the latest of its yearly
// rows (A_PVRE) that holds any value; none for an analysis without results.
std::optional<int> latestResultYear(const ResultTable& analysis);

} // namespace gibomer

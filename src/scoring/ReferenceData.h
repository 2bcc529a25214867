// The reference data shipped in the upgrade scripts: the evaluation bands of
// T_VREDNOTENJE and the reference results of T_REFERENCNE.
#pragma once

#include "core/TestTables.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace gibomer {

class NormModel;

// One reference row for every school year: a grade 1..9 and SPOL 0 (boys) or
// 1 (girls) with a value per test (1..11; entry 0 unused), NULL where absent.
struct ReferenceRow
{
    int grade = 0;
    int spol = 0;
    std::array<std::optional<double>, TestCount + 1> values{};

    bool operator==(const ReferenceRow&) const = default;
};

// The model's means at age grade + 6 (the nearest age the model has; none
// for a test it lacks), boys first, by grade.
std::vector<ReferenceRow> referenceRows(const NormModel& model);
// The rows of a script made by referenceResultsScript. Throws AppError when
// the text holds none or a malformed one.
std::vector<ReferenceRow> referenceRowsOfScript(const QString& script);

// The z of the standard normal distribution below which the fraction p lies.
double inverseNormalCdf(double p);

// The upgrade script that fills the evaluation bands of VRSTA 1: BOLJSI from
// 0,1 to 99,9 in steps of 0,1, T = 50 + 10 z and XT = 50 + 6,5 z where
// BOLJSI = 100 Phi(z). It inserts only when the table has no bands of VRSTA 1
// and then sets VERZIJA to its number.
QString evaluationBandsScript(int version);

// The upgrade script that fills the reference results: referenceRows(model)
// for every school year firstYear..lastYear. It inserts only the rows that
// are absent and then sets VERZIJA to its number.
QString referenceResultsScript(const NormModel& model, int version, int firstYear = 1990,
                               int lastYear = 2040);

// The upgrade script that replaces earlier shipped reference results by the
// model's: a row of a school year firstYear..lastYear changes only while it
// still holds exactly the values of shipped (a school's own figures stay).
QString referenceResultsUpdateScript(const std::vector<ReferenceRow>& shipped, const NormModel& model,
                                     int version, int firstYear = 1990, int lastYear = 2040);

} // namespace gibomer

// The yearly rows of the analyses of groups (grade/class, generation, whole
// school) computed from the per-group sums, with the same values the
// analysis statements give; and both ways side by side for checking.
#pragma once

#include "analysis/AnalysisSelection.h"
#include "core/ResultTable.h"

#include <optional>

namespace gibomer {

class TDM;

struct GroupRows
{
    ResultTable A_PVRE;
    int zeroScores = 0; // T-scores of 0 among the rows the condition picks
};

// From the sums; nullopt when they cannot be used now (the pupil kind, an
// open transaction): the caller asks the database instead. Throws DbError.
std::optional<GroupRows> groupRowsFromSums(TDM& dm, AnalysisKind kind, const BoundCondition& where);

// From the analysis statements of the kind: the reference for the sums.
GroupRows rowsFromStatements(TDM& dm, AnalysisKind kind, const BoundCondition& where);
// The analysis statement of the kind, for the given condition text.
QString analysisStatement(AnalysisKind kind, const QString& where);

} // namespace gibomer

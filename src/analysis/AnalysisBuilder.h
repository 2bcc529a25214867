// Builds an analysis from the selection: the conditions and title of its
// kind, the reference values (A_REFERENCE), the yearly rows (A_PVRE) and the
// chart model drawn from them, all returned as one value.
#pragma once

#include "analysis/AnalysisChart.h"
#include "analysis/AnalysisSelection.h"
#include "core/ResultTable.h"

namespace gibomer {

class TDM;
class Prompter;
struct Folders;

struct AnalysisResult
{
    QString title;
    BoundCondition where;          // the analysis condition
    BoundCondition referenceWhere; // the reference condition: the analysis's years, grades and sex
    QString referenceText;         // what the reference values average, in words
    // One row per school year: LETO_MERITVE, the raw value and the T-score
    // of every test (ATV, ATVT, ...), XT.
    ResultTable A_PVRE;
    QString statement; // the statement of A_PVRE, for study with the sqlite3 tool
    // The averaged reference values in one row: ATVt, ATTt, ..., T600t.
    ResultTable A_REFERENCE;
    ChartModel chart;
    // T-scores of 0 (no norm) among the analysed results: left out of the
    // averages, and shown as "—".
    int zeroScores = 0;
    // The default-norms notice when any year shown is scored with them.
    QString normNotice;
};

// The notice of default, unofficial norms when the search picks a shipped
// default norm file for any year (LETO_MERITVE) of the analysis rows; empty
// otherwise.
QString analysisNormNotice(const Folders& folders, const ResultTable& analysis);

// The line that counts the T-scores without a norm the averages leave out.
QString zeroScoresNotice(int count);

// Where a build cannot run (no pupil chosen, the search found nobody, a
// generation whose "do leta" lies before "od leta") the user is told through
// dm.prompter() and SilentAbort is thrown, so whoever shows an analysis keeps
// the previous one. Database errors are thrown as DbError. Also reopens the
// evaluation bands the charts label with.
AnalysisResult BuildAnalysis(TDM& dm, const AnalysisSelection& selection);

// The messages of the builds that cannot run.
inline constexpr const char* NoPupilMessage =
    "Izberite učenca: poiščite ga z gumbom \"Najdi učenc-a\\e\" in ga označite v seznamu najdenih učencev.";
inline constexpr const char* NoPupilFoundMessage =
    "Iskanje ni našlo nobenega učenca. Spremenite pogoje iskanja in poskusite znova.";
inline constexpr const char* GenerationYearsMessage =
    "Leto \"do leta\" je pred letom \"od leta\". Popravite obdobje, za katero želite pregled generacije.";
inline constexpr const char* EvaluationBandsMessage = "Tezava pri odpiranju T_Vrednotenje-Pregled_izbira";

// The title and conditions alone, without touching the database (the
// same checks apply).
AnalysisResult analysisConditions(Prompter& prompter, const AnalysisSelection& selection);

} // namespace gibomer

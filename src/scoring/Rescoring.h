// Scoring stored results rows again from their raw results: after a pupil's
// sex or birth date or a group's year, grade or school type was corrected,
// and for chosen years after the norm files changed.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace gibomer {

struct Folders;
class Prompter;
class ProgressDisplay;

struct RescoreSummary
{
    int rows = 0;    // results rows scored again
    int changed = 0; // of them, rows whose T-scores or XT differ from before
};

// Each function scores the chosen rows with their pupil's and group's stored
// values and the norm file of the group's year, XT by the rule of the road
// that wrote the row (VNOS 1 hand entry, else the import's rule), and writes
// the rows whose scores changed. It runs inside the caller's transaction and
// writes nothing when it fails: a year without a norm file shows
// NoNormsForYear and throws SilentAbort before any row is written. Rows
// without a pupil or a group are left alone.
RescoreSummary rescorePupilResults(const QSqlDatabase& db, const Folders& folders, Prompter& prompter,
                                   int pupilId);
RescoreSummary rescoreGroupResults(const QSqlDatabase& db, const Folders& folders, Prompter& prompter,
                                   int groupId);
// The rows of groups whose year is from..to; progress counts the rows.
RescoreSummary rescoreYearResults(const QSqlDatabase& db, const Folders& folders, Prompter& prompter,
                                  int fromYear, int toYear, ProgressDisplay& progress);

// One results row, by ID_VREDNOST.
RescoreSummary rescoreResultsRow(const QSqlDatabase& db, const Folders& folders, Prompter& prompter,
                                 int resultsId);

// The number of results rows that rescoreYearResults would score.
int resultsRowsInYears(const QSqlDatabase& db, int fromYear, int toYear);

QString noNormsForYearText(int year);

} // namespace gibomer

// Scoring the stored results of chosen years again, for after the norm files
// changed: the settings window's button and the command line's "rescore".
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace gibomer {

class TDM;
class ProgressDisplay;

struct YearRescoring
{
    int rows = 0;    // results rows scored again
    int changed = 0; // of them, rows whose scores changed
    QString backup;  // the copy written first; empty when there was nothing to score
};

// The years a range may hold: those of the class register.
bool isUsableYearRange(int fromYear, int toYear);

// Every results row of the groups of years fromYear..toYear, scored again as
// the road that wrote it scores (see rescoreYearResults). Under the import
// lock, after a backup copy, in one transaction: a failure (no norm file for
// a year, a database error) changes nothing. Without rows nothing is written
// and no copy is made. Throws AppError for a range that is not usable.
YearRescoring rescoreYears(TDM& dm, int fromYear, int toYear, ProgressDisplay& progress);

// "2024" or "2019-2024" (blanks and an en dash allowed): the first and last
// year; nullopt for anything else, a reversed range or years outside the
// usable ones.
std::optional<std::pair<int, int>> parseYearRange(const QString& text);

// The settings window's button: asks for the years (proposing those stored),
// scores them again with progress shown, and reports the count. Cancel, a
// range without results or one that cannot be read end with nothing changed.
void askAndRescoreYears(TDM& dm, ProgressDisplay& progress);

struct YearRescoringTexts
{
    static const QString Caption;
    static const QString Prompt;
    static const QString NoGroups;
    static QString badRange(const QString& typed);
    static QString noResults(int fromYear, int toYear);
    static QString done(int fromYear, int toYear, const YearRescoring& result);
};

} // namespace gibomer

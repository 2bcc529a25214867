// Raw results held against the plausibility rules: which values left their
// range, how a line about one reads, and the questions of hand entry.
#pragma once

#include "scoring/PlausibilityRules.h"
#include "scoring/TScore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace gibomer {

struct Folders;
class Prompter;

// The school's own rules file when its data folder has one, else the shipped
// one. A missing file checks nothing (like a missing line); a file that
// cannot be read or is malformed checks nothing either and says why in
// `problem`.
struct LoadedRules
{
    PlausibilityRules rules;
    QString problem;
};
LoadedRules loadPlausibilityRules(const Folders& folders);

// One raw result outside a range of its rule.
struct OutOfRange
{
    int test = 0;
    double value = 0;
    Plausibility level = Plausibility::Unusual; // Unusual or Impossible
    ValueRange range; // the range the value left: the hard one when impossible, else the soft one
};

// The results of one row outside their ranges, in test order. `spol` is the
// pupil's SPOL, `ageGroup` the norm age group 1..14 the row is scored in.
std::vector<OutOfRange> resultsOutOfRange(const PlausibilityRules& rules, int spol, int ageGroup,
                                          const TestValues& raw);

// "4520 (0,1 kg)"
QString valueWithUnit(int test, double value);
// "100–2500"
QString rangeText(const ValueRange& range);
// "ATT 4520 (0,1 kg) ni mogoča (mogoče: 100–2500)" / "… je nenavadna (običajno: 177–421)"
QString outOfRangeText(const OutOfRange& finding);

// Hand entry: refuses an impossible value with a message that names the test,
// its unit and its range (SilentAbort), and asks about each unusual one (No:
// SilentAbort). A rules file that cannot be read is reported and nothing is
// checked, so that results can still be saved.
void confirmPlausibleResults(const Folders& folders, Prompter& prompter, int spol, int ageGroup,
                             const TestValues& raw);
QString impossibleValueText(const OutOfRange& finding);
QString unusualValueQuestion(const OutOfRange& finding);

// A value of a stored or imported row outside its range, with whose it is.
struct PupilValueOutOfRange
{
    QString pupil;     // "NOVAK ANA"
    QString className; // "5 A"
    int year = 0;      // LETO_MERITVE
    OutOfRange finding;
};
QString pupilValueLine(const PupilValueOutOfRange& value);

// The closing report's part about values outside their ranges: a heading with
// the count of all `total`, at most `shown` lines of `values` (the first of
// them), then how many more there are. Empty for none.
QString outOfRangeReport(const QList<PupilValueOutOfRange>& values, qsizetype total, int shown = 30);

} // namespace gibomer

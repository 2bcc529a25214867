// "Preverjanje podatkov": the stored data a teacher should look at again
// (values outside their range, missing birth dates, XT missing for one
// motor result, T-scores without a norm, pupils that look doubled), and the
// correction of one value in place.
#pragma once

#include "exchange/TableFile.h"
#include "scoring/ResultRanges.h"

#include <QList>
#include <QString>
#include <optional>

namespace gibomer {

class TDM;

enum class FindingKind
{
    Impossible,   // a value outside its hard range
    Unusual,      // a value outside its soft range
    NoNorm,       // a T-score 0: no norm for the value
    MissingMotor, // XT missing because one motor result is missing
    NoBirthDate,  // a pupil without a birth date
    Doubled       // a pupil with the same name and birth date as another
};

struct DataFinding
{
    FindingKind kind = FindingKind::Unusual;
    int pupilId = 0;
    QString pupil;     // "NOVAK ANA"
    int resultsId = 0; // ID_VREDNOST; 0 for a finding about the pupil alone
    QString className; // "5 A"; the pupil's last class for a pupil finding
    int year = 0;      // LETO_MERITVE; 0 when the pupil has no results
    int test = 0;      // 1..11; 0 when no single test
    std::optional<double> value;
    std::optional<ValueRange> range;
    int otherPupilId = 0; // Doubled: the pupil it looks the same as

    // A stored raw value that the window lets the teacher correct.
    bool correctable() const { return resultsId > 0 && test > 0; }
};

struct DataCheckResult
{
    QList<DataFinding> findings; // in year, class and name order; pupil findings last
    QString rulesProblem;        // why no ranges were checked, if so
};

// Checks the results of the years from..to (all years when not given) and the
// pupils with results in them (every pupil when no year is given).
DataCheckResult checkData(TDM& dm, std::optional<int> fromYear = std::nullopt,
                          std::optional<int> toYear = std::nullopt);

// "NOVAK ANA, 5 A, 2019: ATT 4520 (0,1 kg) ni mogoča (mogoče: 100–2500)"
QString findingLine(const DataFinding& finding);
// "ni mogoča", "nenavadna", ... : the kind as the window's column shows it.
QString findingKindText(FindingKind kind);

// The test column of the list: "ATT (0,1 kg)"; empty for a pupil finding.
QString findingTestText(const DataFinding& finding);
// The last column: the range ("mogoče: 100–2500") or what was found.
QString findingDetailText(const DataFinding& finding);

// The findings as the window lists them, for a spreadsheet; the rules'
// problem, if any, under the table.
TableSheet dataCheckSheet(const DataCheckResult& result);

// Writes a corrected raw value (nullopt empties it) into the results row and
// scores the row again at once by the hand-entry rule, in one transaction. An
// impossible value is refused and an unusual one asked about, as at hand
// entry (SilentAbort, nothing written); so is a year without a norm file.
void correctResultValue(TDM& dm, int resultsId, int test, std::optional<double> value);

} // namespace gibomer

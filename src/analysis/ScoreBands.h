// Five bands of T-scores, for colouring tables and for plain words: 50 is
// the average of pupils of the same sex and age, 10 points one standard
// deviation.
#pragma once

#include <QString>
#include <optional>

namespace gibomer {

//   1  up to 39   "močno pod povprečjem"
//   2  40 to 44   "pod povprečjem"
//   3  45 to 55   "povprečno"
//   4  56 to 60   "nad povprečjem"
//   5  61 and up  "močno nad povprečjem"
// None for no T-score or 0 (no norm applied).
std::optional<int> scoreBand(const std::optional<double>& t);
QString scoreBandName(int band);
// The T-scores a band covers, in words ("40–44", "61 in več").
QString scoreBandRange(int band);
// The background of a band in tables on screen and on paper ("#f4b6b6").
QString scoreBandColour(int band);
// One line that says which T-scores each band covers, for under a table.
QString scoreBandsLegend();

} // namespace gibomer

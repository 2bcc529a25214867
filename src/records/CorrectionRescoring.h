// Corrections that change how results are scored: a pupil's sex or birth
// date, a group's year, grade or school type. Saving one scores the stored
// results rows of that pupil or group again, in the same save.
#pragma once

#include <QString>

namespace gibomer {

class TDM;

// Wires the saves of A_VNOSU (pupils) and A_VNOSO (groups): a corrected row
// whose scoring fields changed rescores its results rows inside the row's
// save, so that the correction and the new scores are written together or
// not at all (no norm file for a year: the message, and the row stays in
// editing). Afterwards the user is told how many rows were scored again, and
// the entry window's results row is read again.
void rescoreOnPupilCorrection(TDM& dm);
void rescoreOnGroupCorrection(TDM& dm);

QString pupilRescoredText(int rows, int changed);
QString groupRescoredText(int rows, int changed);

} // namespace gibomer

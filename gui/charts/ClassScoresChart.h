// The class overview's chart: per test (and XT) every pupil's T-score as a
// dot, the class's median as a bar, over the line at 50.
#pragma once

#include "analysis/ClassOverview.h"

class QCustomPlot;

namespace gibomer {

// Clears the plot and draws the overview into it; T-scores of 0 (no norm)
// are left out as in the averages.
void drawClassScores(QCustomPlot& plot, const ClassOverview& overview);

} // namespace gibomer

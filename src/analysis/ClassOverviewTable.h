// The class overview and the year's completeness as tables for CSV and
// .xlsx (and as the windows' grids): headings, rows and the summary below.
#pragma once

#include "analysis/ClassOverview.h"
#include "exchange/TableFile.h"

namespace gibomer {

// "5.A 2023/2024" or "5. razred 2023/2024".
QString classOverviewTitle(const ClassOverview& overview);

// One row per pupil: identifier (as the pupil search shows it), surname, name, class, sex ("M"/"Ž"), age,
// then per test the raw value (or the reason of an exempt test) and its T-score, then XT and its percentage
// of better results. Below an empty row, per test: average, median, tested, missing and exempt.
TableSheet classOverviewSheet(const ClassOverview& overview);

// One row per class and test, a row over all tests per class, then the
// whole school: tested, missing, exempt and the percent tested.
TableSheet completenessSheet(const Completeness& completeness);

// The completeness as the window shows it: one row per class and one for
// the school, the percent tested of each test and of all, then the counts.
TableSheet completenessMatrix(const Completeness& completeness);

// The text of a percent tested ("87,5 %"), empty when nothing was due.
QString percentTestedText(int tested, int missing);

} // namespace gibomer

// The analysis view's tables as sheets for a spreadsheet, a CSV file or a
// PDF: the yearly rows (a year and the 23 values) and the reference values.
#pragma once

#include "analysis/AnalysisBuilder.h"
#include "exchange/TableFile.h"

#include <vector>

namespace gibomer {

// One row per school year: LETO_MERITVE, each test's raw average (its column
// names the unit, "ATT [0,1 kg]") and T-score, XT. A T-score of 0 (no norm)
// is "—", as the view shows it. No title and no notes: the bare table.
TableSheet analysisValuesSheet(const ResultTable& A_PVRE);

// What the view shows: the yearly rows under the analysis title, with the
// notes on what they rest on (default norms, T-scores left out), and the
// reference values as a second sheet where the view shows them.
std::vector<TableSheet> analysisTableSheets(const AnalysisResult& analysis);

} // namespace gibomer

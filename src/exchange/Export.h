// "Izvoz podatkov": the pupils of a school year, and unless asked otherwise
// their raw results, in the layout of the entry workbook.
#pragma once

#include "exchange/Workbook.h"

#include <vector>

namespace gibomer {

class TDM;

// One sheet per class of the year (classesOfYear: the groups of one grade and
// class label share a sheet), in the reverse of the order in which the
// classes were added; pupils by sex (boys first), surname and first name.
// Every cell is text; with pupilsOnly the result columns stay empty.
std::vector<WorkbookSheet> buildExportSheets(TDM& dm, int year, bool pupilsOnly);

// Builds the sheets, asks where to save them and writes the workbook; the
// path written, or empty when the user cancelled the save dialog. A year
// without groups, or two schools' classes that would give sheets of the same
// name, show a message and abort with nothing written.
QString ExportYear(TDM& dm, int year, bool pupilsOnly);

} // namespace gibomer

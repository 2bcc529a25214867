// Tables printed to a PDF: A4 landscape, each sheet from a new page with its
// title, the heading repeated on every page, cells in their colours.
#pragma once

#include "exchange/TableFile.h"

namespace gibomer {

// `footer` is printed under the last table (for example what the colours
// mean). Throws IoError when the file cannot be written.
void writeTablePdf(const QString& path, const std::vector<TableSheet>& sheets, const QString& footer = {});

} // namespace gibomer

// "Shrani tabelo ...": the one road by which every window saves what its
// table shows, as .xlsx, CSV or PDF, chosen by the file's suffix.
#pragma once

#include "exchange/TableFile.h"

#include <vector>

namespace gibomer {

class Prompter;

// Asks for the file (proposing `name` made writable, in the documents
// folder) and writes the sheets there: .csv and .pdf by their suffix, .xlsx
// otherwise (the suffix added when missing). `pdfFooter` goes under the last
// table of a PDF. Returns the path written, or an empty string when the user
// cancelled. Write failures are thrown (IoError, WorkbookError).
QString saveTables(Prompter& prompter, const QString& name, const std::vector<TableSheet>& sheets,
                   const QString& pdfFooter = {});

} // namespace gibomer

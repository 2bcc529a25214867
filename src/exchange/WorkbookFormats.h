// The readers of the two workbook formats, behind readWorkbook().
#pragma once

#include "exchange/Workbook.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

struct lxw_workbook;

namespace gibomer {
// Writes an .xlsx through libxlsxwriter into a temporary file beside `path`
// and puts it in place only when complete. Throws WorkbookError, also before
// anything is written when the sheet names are none or repeat one.
void writeXlsxFile(const QString& path, const QStringList& sheetNames,
                   const std::function<void(lxw_workbook*)>& fillBook);
} // namespace gibomer

namespace gibomer::workbook {

std::vector<WorkbookSheet> readXlsx(const QString& path);
std::vector<WorkbookSheet> readXls(const QString& path);

// The worksheets of an .xls BIFF8 workbook stream (since 1997); nullopt
// for a stream of an older format. Throws WorkbookError.
std::optional<std::vector<WorkbookSheet>> readBiff8(const QByteArray& workbookStream, const QString& path);
// The type of every sheet in a workbook stream's sheet list, in its order:
// 0 a worksheet, 2 a chart sheet, others macro and module sheets.
std::vector<quint8> sheetTypes(const QByteArray& workbookStream);

// Messages shared by the readers.
QString notWorkbookMessage(const QString& path);
QString damagedMessage(const QString& path);
QString passwordMessage(const QString& path);

// A day serial (days since 30.12.1899, a fraction for the time of day) of
// an ISO date or date-time text as the readers meet it; nullopt when it is none.
std::optional<double> serialFromIsoText(const QString& text);

} // namespace gibomer::workbook

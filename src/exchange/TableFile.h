// Tables saved for a spreadsheet: one or more sheets of text and number
// cells, written as CSV (semicolons, decimal comma, UTF-8) or as .xlsx with
// real numbers. Both replace the target only when complete.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace gibomer {

// A cell: empty (an invalid or null QVariant), text (QString) or a number
// (double or int) shown with `decimals` decimals (-1: as many as it has).
struct TableCell
{
    QVariant value;
    int decimals = -1;
    QString background; // a colour ("#f4b6b6") for the screen, .xlsx and PDF; none when empty
};

struct TableSheet
{
    QString name;                             // the .xlsx sheet name
    QString title;                            // a line above the table; none when empty
    std::vector<QStringList> header;          // one or more heading rows
    std::vector<std::vector<TableCell>> rows; // the body
    QStringList notes;                        // lines under the table: what its numbers rest on
};

// A cell's text as the CSV and the screen show it ("12,5").
QString tableCellText(const TableCell& cell);

// Sheets one after the other, separated by an empty line. A text that a
// spreadsheet would take for a formula (=, +, -, @ first) is written with an
// apostrophe before it. Throws IoError.
void writeTableCsv(const QString& path, const std::vector<TableSheet>& sheets);
// One worksheet per sheet. Throws WorkbookError.
void writeTableXlsx(const QString& path, const std::vector<TableSheet>& sheets);

} // namespace gibomer

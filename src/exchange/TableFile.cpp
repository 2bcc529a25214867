// Writing tables as CSV and as .xlsx.
#include "exchange/TableFile.h"

#include "core/Errors.h"
#include "core/Formats.h"
#include "exchange/Workbook.h"
#include "exchange/WorkbookFormats.h"

#include <QColor>
#include <QDir>
#include <QSaveFile>
#include <algorithm>
#include <map>
#include <xlsxwriter.h>

namespace gibomer {

namespace {

bool isNumber(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
           type == QMetaType::Float;
}

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A spreadsheet opening the file would run "=HYPERLINK(...)" in a pupil's
// name as a formula; the apostrophe keeps it text.
QString inertText(const QString& text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString csvLine(const QStringList& fields)
{
    QStringList out;
    for (const QString& field : fields)
        out << csvField(field);
    return out.join(QLatin1Char(';')) + QLatin1Char('\n');
}

// "0", "0.0", "0.00": the .xlsx number format of a number of decimals.
QByteArray numberFormat(int decimals)
{
    if (decimals <= 0)
        return decimals == 0 ? QByteArray("0") : QByteArray("General");
    return QByteArray("0.") + QByteArray(decimals, '0');
}

void check(lxw_error error, const QString& sheet)
{
    if (error != LXW_NO_ERROR)
        throw WorkbookError(QStringLiteral("Lista '%1' ni mogoče zapisati.").arg(sheet),
                            QString::fromUtf8(lxw_strerror(error)));
}

void fillSheet(lxw_workbook* book, const TableSheet& sheet)
{
    const QByteArray name = sheet.name.toUtf8();
    const lxw_error valid = workbook_validate_sheet_name(book, name.constData());
    if (valid != LXW_NO_ERROR)
        throw WorkbookError(QStringLiteral("Ime lista '%1' ni dovoljeno v delovnem zvezku.").arg(sheet.name),
                            QString::fromUtf8(lxw_strerror(valid)));
    lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // One format per number of decimals and background colour, made when first needed.
    std::map<std::pair<int, QString>, lxw_format*> formats;
    const auto formatOf = [&](const TableCell& cell) -> lxw_format* {
        const int decimals = std::min(cell.decimals, 3);
        if (decimals < 0 && cell.background.isEmpty())
            return nullptr;
        lxw_format*& format = formats[{decimals, cell.background}];
        if (!format) {
            format = workbook_add_format(book);
            if (decimals >= 0)
                format_set_num_format(format, numberFormat(decimals).constData());
            if (!cell.background.isEmpty()) {
                format_set_pattern(format, LXW_PATTERN_SOLID);
                format_set_bg_color(format, lxw_color_t(QColor(cell.background).rgb() & 0xFFFFFF));
            }
        }
        return format;
    };
    lxw_row_t row = 0;
    if (!sheet.title.isEmpty())
        check(worksheet_write_string(ws, row++, 0, sheet.title.toUtf8().constData(), bold), sheet.name);
    for (const QStringList& heading : sheet.header) {
        for (int c = 0; c < heading.size(); ++c)
            if (!heading[c].isEmpty())
                check(worksheet_write_string(ws, row, lxw_col_t(c), heading[c].toUtf8().constData(), bold),
                      sheet.name);
        ++row;
    }
    for (const auto& cells : sheet.rows) {
        for (size_t c = 0; c < cells.size(); ++c) {
            const TableCell& cell = cells[c];
            if (cell.value.isNull() || !cell.value.isValid())
                continue;
            if (isNumber(cell.value)) {
                check(worksheet_write_number(ws, row, lxw_col_t(c), cell.value.toDouble(), formatOf(cell)),
                      sheet.name);
            } else {
                check(worksheet_write_string(ws, row, lxw_col_t(c),
                                             cell.value.toString().toUtf8().constData(), formatOf(cell)),
                      sheet.name);
            }
        }
        ++row;
    }
    if (!sheet.notes.isEmpty())
        ++row;
    for (const QString& note : sheet.notes)
        check(worksheet_write_string(ws, row++, 0, note.toUtf8().constData(), nullptr), sheet.name);
    worksheet_freeze_panes(ws, lxw_row_t((sheet.title.isEmpty() ? 0 : 1) + sheet.header.size()), 0);
}

} // namespace

QString tableCellText(const TableCell& cell)
{
    if (cell.value.isNull() || !cell.value.isValid())
        return {};
    if (isNumber(cell.value))
        return cell.decimals >= 0 ? formatFixed(cell.value.toDouble(), cell.decimals)
                                  : formatGeneral(cell.value.toDouble());
    return cell.value.toString();
}

void writeTableCsv(const QString& path, const std::vector<TableSheet>& sheets)
{
    QString text;
    for (const TableSheet& sheet : sheets) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        if (!sheet.title.isEmpty())
            text += csvLine({sheet.title});
        for (const QStringList& heading : sheet.header)
            text += csvLine(heading);
        for (const auto& cells : sheet.rows) {
            QStringList fields;
            for (const TableCell& cell : cells)
                fields << (isNumber(cell.value) ? tableCellText(cell) : inertText(tableCellText(cell)));
            text += csvLine(fields);
        }
        for (const QString& note : sheet.notes)
            text += csvLine({inertText(note)});
    }
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IoError(QStringLiteral("Datoteke %1 ni mogoče zapisati: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
}

void writeTableXlsx(const QString& path, const std::vector<TableSheet>& sheets)
{
    QStringList names;
    for (const TableSheet& sheet : sheets)
        names << sheet.name;
    writeXlsxFile(path, names, [&](lxw_workbook* book) {
        for (const TableSheet& sheet : sheets)
            fillSheet(book, sheet);
    });
}

} // namespace gibomer

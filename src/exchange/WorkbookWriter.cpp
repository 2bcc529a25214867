// Writing .xlsx. The workbook goes to a temporary file beside the target and
// replaces it only when complete, so a failed write leaves no broken file.
#include "exchange/Workbook.h"
#include "exchange/WorkbookFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <xlsxwriter.h>

namespace gibomer {

namespace {

QString writeFailed(const QString& path)
{
    // Shows the path with the platform's own separators.
    return QStringLiteral("Delovnega zvezka %1 ni mogoče zapisati.").arg(QDir::toNativeSeparators(path));
}

QString lxwText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Fills an open workbook; throws on the first refusal.
void fill(lxw_workbook* book, const std::vector<WorkbookSheet>& sheets, const std::vector<double>& widths)
{
    for (const WorkbookSheet& sheet : sheets) {
        const QByteArray name = sheet.name().toUtf8();
        // The name is checked before the sheet is added, so a refusal carries the library's
        // reason. workbook_add_worksheet may still return null, which is checked below.
        const lxw_error valid = workbook_validate_sheet_name(book, name.constData());
        if (valid != LXW_NO_ERROR) {
            throw WorkbookError(
                QStringLiteral("Ime lista '%1' ni dovoljeno v delovnem zvezku.").arg(sheet.name()),
                lxwText(valid));
        }
        lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
        if (!ws)
            throw WorkbookError(
                QStringLiteral("Ime lista '%1' ni dovoljeno v delovnem zvezku.").arg(sheet.name()));
        // The same widths go to every sheet; widths[0] is the first column.
        for (size_t c = 0; c < widths.size(); ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
        lxw_error failure = LXW_NO_ERROR;
        // forEachCell cannot stop early. After the first failure the remaining cells are passed
        // over, and that first error is reported.
        sheet.forEachCell([&](int row, int column, const QString& text) {
            if (failure != LXW_NO_ERROR)
                return;
            // Rows and columns here count from 1, while libxlsxwriter counts from 0.
            failure = worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                             text.toUtf8().constData(), nullptr);
        });
        if (failure != LXW_NO_ERROR)
            throw WorkbookError(QStringLiteral("Lista '%1' ni mogoče zapisati.").arg(sheet.name()),
                                lxwText(failure));
    }
}

} // namespace

void writeXlsxFile(const QString& path, const QStringList& sheetNames,
                   const std::function<void(lxw_workbook*)>& fillBook)
{
    // Both checks run before any file is created, so a refused list leaves nothing on disk.
    const QString repeated = repeatedSheetName(sheetNames);
    if (!repeated.isEmpty())
        throw WorkbookError(
            QStringLiteral("Delovni zvezek ne more imeti dveh listov z imenom '%1'.").arg(repeated));
    if (sheetNames.isEmpty())
        throw WorkbookError(QStringLiteral("Delovni zvezek brez listov ni mogoč."));
    const QFileInfo target(path);
    // The temporary file sits in the target's directory, so the rename below stays within one file
    // system. Its name starts with a dot.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.gibomer-XXXXXX.xlsx"));
    if (!temporary.open())
        throw WorkbookError(writeFailed(path), temporary.errorString());
    const QString temporaryPath = temporary.fileName();
    // Closed so that libxlsxwriter can write to the path itself. QTemporaryFile still deletes the
    // file when `temporary` is destroyed, unless autoRemove is turned off.
    temporary.close();

    lxw_workbook* book = workbook_new(QFile::encodeName(temporaryPath).constData());
    if (!book)
        throw WorkbookError(writeFailed(path));
    try {
        fillBook(book);
    } catch (...) {
        // workbook_close is needed even on failure, because it is what releases the workbook.
        workbook_close(book); // frees it; the temporary file is removed below
        throw;
    }
    // The file is written when the workbook is closed. If that fails, the temporary file is
    // deleted as `temporary` goes out of scope, and the target is left as it was.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        throw WorkbookError(writeFailed(path), lxwText(closed));

    std::error_code error;
    // The error_code overload reports failure without throwing. The rename replaces an existing
    // target.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporaryPath).toStdString()),
                            std::filesystem::path(QFile::encodeName(target.absoluteFilePath()).toStdString()),
                            error);
    if (error)
        throw WorkbookError(writeFailed(path), QString::fromStdString(error.message()));
    // The file now exists under the target's name. Auto-remove is turned off so that destroying
    // `temporary` does not touch it.
    temporary.setAutoRemove(false);
    // The temporary file was private to the user; the workbook is an ordinary file.
    QFile::setPermissions(target.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                         QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

void writeWorkbook(const QString& path, const std::vector<WorkbookSheet>& sheets,
                   const std::vector<double>& columnWidths)
{
    // The names are collected first so that writeXlsxFile can refuse repeated or missing names
    // before `fill` runs.
    QStringList names;
    for (const auto& sheet : sheets)
        names << sheet.name();
    writeXlsxFile(path, names, [&](lxw_workbook* book) { fill(book, sheets, columnWidths); });
}

} // namespace gibomer

// The save dialog and the writer chosen by the file's suffix.
#include "analysis/TableSaving.h"

#include "analysis/ReportOutput.h"
#include "analysis/TablePdf.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"

#include <QFileInfo>

namespace gibomer {

QString saveTables(Prompter& prompter, const QString& name, const std::vector<TableSheet>& sheets,
                   const QString& pdfFooter)
{
    QString path = prompter.saveFile(
        QStringLiteral("Shrani tabelo"),
        documentsFolder() + QLatin1Char('/') + writableFileName(name) + QStringLiteral(".xlsx"),
        QStringLiteral("Delovni zvezek (*.xlsx);;Besedilo, ločeno s podpičji (*.csv);;PDF (*.pdf)"));
    if (path.isEmpty())
        return {};
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv")) {
        writeTableCsv(path, sheets);
    } else if (suffix == QLatin1String("pdf")) {
        writeTablePdf(path, sheets, pdfFooter);
    } else {
        if (suffix != QLatin1String("xlsx"))
            path += QStringLiteral(".xlsx");
        writeTableXlsx(path, sheets);
    }
    return path;
}

} // namespace gibomer

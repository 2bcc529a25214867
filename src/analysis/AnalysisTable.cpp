// Sheets of the analysis table, shared by the view's "Shrani tabelo" and
// gibomer-cli's report --csv.
#include "analysis/AnalysisTable.h"

#include "analysis/AnalysisChart.h"
#include "analysis/Report.h"
#include "core/TestTables.h"

namespace gibomer {

namespace {

TableCell numberCell(const QVariant& value, int decimals)
{
    // A null value, or one that does not convert to a number, gives an empty cell rather than 0.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (value.isNull() || !ok)
        return {};
    return {number, decimals};
}

} // namespace

TableSheet analysisValuesSheet(const ResultTable& A_PVRE)
{
    TableSheet sheet;
    sheet.name = QStringLiteral("Pregled");
    QStringList heading{QStringLiteral("LETO_MERITVE")};
    for (int i = 0; i < ReportValueCount; ++i) {
        QString title = QString::fromLatin1(ReportValueColumns[i]);
        // Even positions below 2*TestCount are treated as raw averages and get the unit of test
        // i/2+1 in their title. Position 0 takes test 1's unit, and position 2 takes test 2's.
        if (i % 2 == 0 && i < 2 * TestCount)
            title += QStringLiteral(" [%1]").arg(QString::fromUtf8(TestUnits[i / 2 + 1]));
        heading << title;
    }
    sheet.header.push_back(heading);

    const int yearColumn = A_PVRE.fieldIndex(QStringLiteral("LETO_MERITVE"));
    for (int r = 0; r < A_PVRE.rowCount(); ++r) {
        std::vector<TableCell> cells;
        // A table without LETO_MERITVE still gets its year column, left empty.
        const QVariant year = yearColumn >= 0 ? A_PVRE.value(r, yearColumn) : QVariant();
        cells.push_back(year.isNull() ? TableCell{} : TableCell{qRound(year.toDouble()), 0});
        for (int i = 0; i < ReportValueCount; ++i) {
            // Odd positions are T-scores and the last position is XT; these get one decimal, while
            // raw averages get none.
            const bool score = i % 2 == 1 || i == ReportValueCount - 1;
            TableCell cell =
                numberCell(A_PVRE.value(r, QString::fromLatin1(ReportValueColumns[i])), score ? 1 : 0);
            // A score that scoreText shows as the dash is written as that text instead of a
            // number, so the file shows what the view shows.
            if (score && cell.value.isValid() &&
                scoreText(cell.value.toDouble()) == QString::fromUtf8(NoScoreText))
                cell = {QString::fromUtf8(NoScoreText)};
            cells.push_back(cell);
        }
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

std::vector<TableSheet> analysisTableSheets(const AnalysisResult& analysis)
{
    TableSheet values = analysisValuesSheet(analysis.A_PVRE);
    values.title = analysis.title;
    if (!analysis.normNotice.isEmpty())
        values.notes << analysis.normNotice;
    if (analysis.zeroScores > 0)
        values.notes << zeroScoresNotice(analysis.zeroScores);
    std::vector<TableSheet> sheets{std::move(values)};
    // The reference sheet is added only when the chart shows references and a reference row
    // exists. Otherwise the list holds the values sheet alone.
    if (!analysis.chart.showReferences || analysis.A_REFERENCE.rowCount() == 0)
        return sheets;

    TableSheet references;
    references.name = QStringLiteral("Referenčne vrednosti");
    references.title = analysis.referenceText.isEmpty()
                           ? QStringLiteral("Referenčne vrednosti")
                           : QStringLiteral("Referenčne vrednosti: ") + analysis.referenceText;
    QStringList heading;
    std::vector<TableCell> cells;
    for (int t = 1; t <= TestCount; ++t) {
        const QString code = QString::fromLatin1(TestCodes[t]);
        heading << QStringLiteral("%1 [%2]").arg(code, QString::fromUtf8(TestUnits[t]));
        // Only the first reference row is read. It gives one whole-number value per test, from the
        // column named by the test code plus T.
        cells.push_back(numberCell(analysis.A_REFERENCE.value(0, code + QLatin1Char('T')), 0));
    }
    references.header.push_back(heading);
    references.rows.push_back(std::move(cells));
    sheets.push_back(std::move(references));
    return sheets;
}

} // namespace gibomer

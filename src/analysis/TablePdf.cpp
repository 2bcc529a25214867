// Tables as HTML laid out and paginated by a text document into a PDF.
#include "analysis/TablePdf.h"

#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace gibomer {

namespace {

// A heading over narrow columns: a unit in parentheses or brackets goes
// whole to a line of its own, other words each to theirs; a word is never split.
QString headingHtml(const QString& text)
{
    for (const QLatin1String opening : {QLatin1String(" ("), QLatin1String(" [")}) {
        const qsizetype unit = text.indexOf(opening);
        if (unit >= 0)
            return text.left(unit).toHtmlEscaped() + QStringLiteral("<br>") +
                   text.mid(unit + 1).toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    }
    return text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("<br>"));
}

QString tableHtml(const TableSheet& sheet)
{
    QString html;
    if (!sheet.title.isEmpty())
        html += QStringLiteral("<h3>%1</h3>").arg(sheet.title.toHtmlEscaped());
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead>");
    for (const QStringList& heading : sheet.header) {
        html += QStringLiteral("<tr>");
        for (const QString& text : heading)
            html += QStringLiteral("<th bgcolor=\"#757ce4\" style=\"white-space: nowrap\"><font "
                                   "color=\"white\">%1</font></th>")
                        .arg(headingHtml(text));
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</thead>");
    for (const auto& cells : sheet.rows) {
        html += QStringLiteral("<tr>");
        for (const TableCell& cell : cells) {
            const bool text = cell.value.typeId() == QMetaType::QString;
            html +=
                QStringLiteral("<td align=\"%1\" style=\"white-space: nowrap\"%2>%3</td>")
                    .arg(text ? QStringLiteral("left") : QStringLiteral("right"),
                         cell.background.isEmpty() ? QString()
                                                   : QStringLiteral(" bgcolor=\"%1\"").arg(cell.background),
                         tableCellText(cell).toHtmlEscaped());
        }
        if (cells.empty())
            html += QStringLiteral("<td>&nbsp;</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    for (const QString& note : sheet.notes)
        html += QStringLiteral("<p>%1</p>").arg(note.toHtmlEscaped());
    return html;
}

} // namespace

void writeTablePdf(const QString& path, const std::vector<TableSheet>& sheets, const QString& footer)
{
    QString html = QStringLiteral("<html><body>");
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (i > 0)
            html += QStringLiteral("<p style=\"page-break-before: always\"></p>");
        html += tableHtml(sheets[i]);
    }
    if (!footer.isEmpty())
        html += QStringLiteral("<p>%1</p>").arg(footer.toHtmlEscaped());
    html += QStringLiteral("</body></html>");

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw IoError(QStringLiteral("Datoteke %1 ni mogoče zapisati: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        writer.setResolution(300);
        writer.setTitle(sheets.empty() ? QString() : sheets.front().title);
        QTextDocument document;
        QFont font = document.defaultFont();
        font.setPointSizeF(6.5);
        document.setDefaultFont(font);
        document.setHtml(html);
        document.print(&writer);
    }
    if (!file.commit())
        throw IoError(QStringLiteral("Datoteke %1 ni mogoče zapisati: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace gibomer

// The page of the report for parents and the PDF files it goes into.
#include "analysis/ParentReportPdf.h"

#include "analysis/Report.h"
#include "analysis/ReportOutput.h"
#include "analysis/ScoreBands.h"
#include "core/Errors.h"
#include "core/Formats.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

namespace gibomer {

namespace {

// The printable area of A4 within 10 mm margins, in mm.
constexpr double PageWidth = 190.0;
// The A4 sheet less the 10 mm margins on each side (210 and 297 mm less 20), so the ColumnWidths
// above add up to exactly PageWidth (45 + 26 + 19 + 38 + 62 = 190). normNotice pins its line to
// the bottom of this height.
constexpr double PageHeight = 277.0;

// Table columns (mm): test, result, T-score, band, comparison with peers.
constexpr std::array<double, 5> ColumnWidths = {45.0, 26.0, 19.0, 38.0, 62.0};
// Heights in mm of the table's parts. The table is HeaderHeight + 2 × SectionHeight + TestCount ×
// RowHeight + (RowHeight + 0.5) tall, and everything below the table is placed from that bottom.
constexpr double HeaderHeight = 7.0;
constexpr double SectionHeight = 5.5;
constexpr double RowHeight = 7.5;
constexpr double CellPadding = 1.5;

// Fills the table header, draws the rules under the page heading and under the motor rows, and is
// the colour of the header text's background.
const QColor Heading(117, 124, 228); // the program's headings of grids and reports
const QColor Section(230, 230, 255);
const QColor Ink(40, 40, 40);
const QColor Grey(110, 110, 110);
const QColor LineColour(40, 50, 150);

// The ending year gives both halves, so 2005 reads "2004/2005".
QString schoolYear(int year)
{
    return QStringLiteral("%1/%2").arg(year - 1).arg(year);
}

// Grade 5 with oddelek "A" gives "5. A"; with no oddelek it gives "5. razred".
QString classText(const ParentReport& report)
{
    return report.oddelek.isEmpty() ? QStringLiteral("%1. razred").arg(report.grade)
                                    : QStringLiteral("%1. %2").arg(report.grade).arg(report.oddelek);
}

// Draws one report. Every position is in mm from the top-left of the printable area and is turned
// into device units only at the moment of drawing. It keeps references to the painter and the
// report, so both must outlive it; paintParentReport uses it as a temporary.
class ParentPage
{
public:
    // Device pixels per mm. At the 300 dpi that writePdf sets, this is about 11.81. The horizontal
    // DPI scales both axes.
    ParentPage(QPainter& painter, const ParentReport& report)
        : m_p(painter), m_r(report), m_unit(painter.device()->logicalDpiX() / 25.4)
    {
    }

    // The blocks are chained vertically. The table starts at 47 mm, just under the intro box that
    // ends at 45.5 mm. Its bottom places the notes. The chart goes 4 mm below the notes and is 62
    // mm tall, so the explanation at y + 70 starts 4 mm under the chart. save/restore hands the
    // painter back with its pen, brush, font and antialiasing as they were.
    void paint()
    {
        m_p.save();
        m_p.setPen(Ink);
        heading();
        double y = table(47.0);
        y = tableNotes(y + 1.5);
        chart(QRectF(0, y + 4.0, PageWidth, 62.0));
        explanation(y + 70.0);
        normNotice();
        m_p.restore();
    }

private:
    // Turns a rectangle in mm into device units with the same factor for x and y.
    QRectF mm(double x, double y, double w, double h) const
    {
        return QRectF(x * m_unit, y * m_unit, w * m_unit, h * m_unit);
    }
    double toMm(double device) const { return device / m_unit; }

    void text(const QRectF& rectMm, int flags, const QString& s, const QFont& font,
              const QColor& colour = Ink)
    {
        m_p.setFont(font);
        m_p.setPen(colour);
        m_p.drawText(mm(rectMm.x(), rectMm.y(), rectMm.width(), rectMm.height()), flags, s);
    }

    // The height (mm) a wrapped text takes in the width.
    double wrappedHeight(double widthMm, const QString& s, const QFont& font)
    {
        m_p.setFont(font);
        return toMm(m_p.boundingRect(mm(0, 0, widthMm, 1000), Qt::TextWordWrap, s).height());
    }

    void line(double x1, double y1, double x2, double y2, const QColor& colour, double widthMm)
    {
        // The pen width is given in mm and scaled like the coordinates, so rules keep their
        // thickness at any resolution.
        m_p.setPen(QPen(colour, widthMm * m_unit));
        m_p.drawLine(QPointF(x1 * m_unit, y1 * m_unit), QPointF(x2 * m_unit, y2 * m_unit));
    }

    void heading()
    {
        // The school name sits on the left and the print date on the right, both on the baseline
        // of a 6 mm strip above the 7 mm rule. The date is written d. m. yyyy with no leading
        // zeros.
        text(QRectF(0, 0, 120, 6), Qt::AlignLeft | Qt::AlignBottom, m_r.schoolName, reportFont(9, true));
        const QDate& d = m_r.printedOn;
        text(QRectF(120, 0, 70, 6), Qt::AlignRight | Qt::AlignBottom,
             QStringLiteral("%1. %2. %3").arg(d.day()).arg(d.month()).arg(d.year()), reportFont(8));
        line(0, 7, PageWidth, 7, Heading, 0.4);
        text(QRectF(0, 9.5, PageWidth, 10), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Poročilo za starše"), reportFont(18, true), LineColour);
        text(QRectF(0, 20.5, PageWidth, 8), Qt::AlignLeft | Qt::AlignVCenter, m_r.name, reportFont(14, true));
        text(QRectF(0, 28.5, PageWidth, 6), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("%1, šolsko leto %2").arg(classText(m_r), schoolYear(m_r.year)), reportFont(10));
        text(QRectF(0, 35.5, PageWidth, 10), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral(
                 "V šolskem letu %1 so bile izmerjene otrokove telesne mere in gibalne sposobnosti. "
                 "Vsak rezultat je primerjan z rezultati vrstnikov istega spola in starosti; "
                 "kako brati številke, je razloženo pod grafom.")
                 .arg(schoolYear(m_r.year)),
             reportFont(9));
    }

    // The default QColor() is invalid, so no fill is drawn; that is how ordinary cells stay
    // unfilled. The text is inset by CellPadding on both sides, centred vertically and wrapped
    // within the cell.
    void cell(double x, double y, double w, double h, const QString& s, const QFont& font, int align,
              const QColor& background = QColor(), const QColor& colour = Ink)
    {
        if (background.isValid())
            m_p.fillRect(mm(x, y, w, h), background);
        text(QRectF(x + CellPadding, y, w - 2 * CellPadding, h), align | Qt::AlignVCenter | Qt::TextWordWrap,
             s, font, colour);
    }

    void row(double y, double h, const ParentLine& l, bool bold)
    {
        const QFont font = reportFont(8.5, bold);
        const QFont small = reportFont(8, bold);
        // Only lines with a colourBand get a coloured band cell. Other lines pass an invalid
        // colour, so cell leaves the band cell unfilled.
        const QColor band = l.colourBand ? QColor(scoreBandColour(*l.colourBand)) : QColor();
        double x = 0;
        const std::array<QString, 5> cells = {l.name, l.result, l.score, l.band, l.comparison};
        for (size_t c = 0; c < cells.size(); ++c) {
            // The result is greyed when the line has neither score nor band (the test was not
            // done). Every column after the name is greyed when the band reads "ni ocene" (no
            // norm). Because of c > 0, the name column is always in Ink.
            const bool muted = (c == 1 && l.score.isEmpty() && l.band.isEmpty()) || l.band == u"ni ocene";
            // The comparison column uses 8 pt against 8.5 pt elsewhere so its longer wording fits
            // the 62 mm width. The T-score is centred.
            cell(x, y, ColumnWidths[c], h, cells[c], c == 4 ? small : font,
                 c == 2 ? Qt::AlignHCenter : Qt::AlignLeft, c == 3 ? band : QColor(),
                 muted && c > 0 ? Grey : Ink);
            x += ColumnWidths[c];
        }
        line(0, y + h, PageWidth, y + h, QColor(190, 190, 200), 0.15);
    }

    // Returns the table's bottom edge in mm, which paint uses to place everything below.
    double table(double top)
    {
        const QStringList headings = {QStringLiteral("Test"), QStringLiteral("Rezultat"),
                                      QStringLiteral("T-vrednost"), QStringLiteral("Ocena"),
                                      QStringLiteral("Primerjava z vrstniki")};
        double x = 0;
        m_p.fillRect(mm(0, top, PageWidth, HeaderHeight), Heading);
        for (int c = 0; c < headings.size(); ++c) {
            cell(x, top, ColumnWidths[size_t(c)], HeaderHeight, headings[c], reportFont(8.5, true),
                 c == 2 ? Qt::AlignHCenter : Qt::AlignLeft, QColor(), Qt::white);
            x += ColumnWidths[size_t(c)];
        }
        double y = top + HeaderHeight;
        // Captures y by reference, so each section band also moves the following rows down.
        const auto section = [&](const QString& title) {
            cell(0, y, PageWidth, SectionHeight, title, reportFont(8.5, true), Qt::AlignLeft, Section);
            y += SectionHeight;
        };
        section(QStringLiteral("Telesne mere"));
        // Indexes from 1 up to FirstMotorTest − 1 are the body measures, and FirstMotorTest up to
        // TestCount are the motor tests. Entry 0 of tests is never read.
        for (int i = 1; i < FirstMotorTest; ++i, y += RowHeight)
            row(y, RowHeight, m_r.tests[size_t(i)], false);
        section(QStringLiteral("Gibalni testi"));
        for (int i = FirstMotorTest; i <= TestCount; ++i, y += RowHeight)
            row(y, RowHeight, m_r.tests[size_t(i)], false);
        // A heavier rule sets off the overall row, which is bold and 0.5 mm taller than the test
        // rows.
        line(0, y, PageWidth, y, Heading, 0.4);
        row(y, RowHeight + 0.5, m_r.overall, true);
        y += RowHeight + 0.5;
        // Side borders run from the top of the header to the bottom of the overall row. Row lines
        // only draw the horizontal rules.
        line(0, top, 0, y, QColor(190, 190, 200), 0.15);
        line(PageWidth, top, PageWidth, y, QColor(190, 190, 200), 0.15);
        return y;
    }

    double tableNotes(double top)
    {
        const QString s = QStringLiteral("Pri telesnih merah ni boljših in slabših rezultatov, zato sta "
                                         "ocena in percentil povedana za mero "
                                         "samo; pri kožni gubi T-vrednost raste, ko je guba tanjša. Predklon "
                                         "na klopici se meri na merilu, ki "
                                         "ima ploskev klopi pri 40 cm: 45 cm pomeni 5 cm čez ploskev.");
        const QFont font = reportFont(7.5);
        // The notes are measured so that their real wrapped height, not a fixed one, moves the
        // chart down.
        const double h = wrappedHeight(PageWidth, s, font);
        text(QRectF(0, top, PageWidth, h + 0.5), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, s, font,
             Grey);
        return top + h;
    }

    // The overall motor score per school year over the five bands; T-scores
    // from 20 to 80 (beyond drawn at the edge).
    void chart(const QRectF& area)
    {
        text(QRectF(area.x(), area.y(), area.width(), 5), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Razvoj skupnega gibalnega rezultata po šolskih letih"), reportFont(9, true));
        const std::vector<ParentYear>& years = m_r.years;
        // The note takes the part of the title strip to the right of 95 mm, so it does not cover
        // the title.
        if (years.size() == 1)
            text(QRectF(area.x() + 95, area.y(), area.width() - 95, 5), Qt::AlignRight | Qt::AlignVCenter,
                 QStringLiteral("Meritve so le iz enega šolskega leta, zato je prikazana ena točka."),
                 reportFont(7.5), Grey);
        // The plot leaves 12 mm on the left for the T labels, 34 mm on the right for the band
        // names, 8 mm at the top and 9 mm at the bottom for the year and grade labels.
        const double left = area.x() + 12, right = area.right() - 34, top = area.y() + 8,
                     bottom = area.bottom() - 9;
        constexpr double Low = 20, High = 80;
        // Maps a T-score to y, clamped to 20..80. With the 62 mm area the plot is 45 mm tall, so T
        // 50 lands 22.5 mm above the bottom and T 95 is drawn at the top edge.
        const auto yOf = [&](double t) {
            return bottom - (std::clamp(t, Low, High) - Low) / (High - Low) * (bottom - top);
        };
        // The band edges sit on half points, so each whole T-score falls wholly in one band: 44
        // lies in band 2 (39.5–44.5) and 45 in band 3 (44.5–55.5). Band 1 is the bottom strip.
        const std::array<double, 6> edges = {Low, 39.5, 44.5, 55.5, 60.5, High};
        for (int band = 1; band <= 5; ++band) {
            // y1 is the band's upper edge, which has the smaller y, so the fill height y0 − y1 is
            // positive.
            const double y1 = yOf(edges[size_t(band)]), y0 = yOf(edges[size_t(band - 1)]);
            QColor colour(scoreBandColour(band));
            m_p.fillRect(mm(left, y1, right - left, y0 - y1), colour);
            text(QRectF(right + 1.5, (y0 + y1) / 2 - 2, 34, 4), Qt::AlignLeft | Qt::AlignVCenter,
                 scoreBandName(band), reportFont(6.5), Grey);
        }
        // Gridlines are drawn every 10 points. The 50 line is darker and thicker than the others.
        for (int t = 20; t <= 80; t += 10) {
            line(left, yOf(t), right, yOf(t), t == 50 ? Grey : QColor(200, 200, 200), t == 50 ? 0.35 : 0.12);
            text(QRectF(area.x(), yOf(t) - 2, 10.5, 4), Qt::AlignRight | Qt::AlignVCenter, QString::number(t),
                 reportFont(7), Grey);
        }
        text(QRectF(area.x(), top - 4.5, 30, 3.5), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("T-vrednost"), reportFont(6.5), Grey);
        line(left, top, left, bottom, Grey, 0.2);
        line(left, bottom, right, bottom, Grey, 0.2);

        // The width is split into equal columns, one per year, with each point at the centre of
        // its column. With no years the step is 0 and the loops below draw nothing.
        const double step = years.empty() ? 0 : (right - left) / double(years.size());
        const auto xOf = [&](size_t i) { return left + step * (double(i) + 0.5); };
        for (size_t i = 0; i < years.size(); ++i) {
            // The year label pads the short year to two digits, so an ending year of 2005 reads
            // "2004/05". The year being reported is in bold.
            text(QRectF(xOf(i) - step / 2, bottom + 0.8, step, 3.8), Qt::AlignHCenter | Qt::AlignVCenter,
                 QStringLiteral("%1/%2")
                     .arg(years[i].year - 1)
                     .arg(years[i].year % 100, 2, 10, QLatin1Char('0')),
                 reportFont(7, years[i].year == m_r.year));
            text(QRectF(xOf(i) - step / 2, bottom + 4.4, step, 3.6), Qt::AlignHCenter | Qt::AlignVCenter,
                 QStringLiteral("%1. razred").arg(years[i].grade), reportFont(6.5), Grey);
        }
        // Antialiasing is for the line and the dots. The restore at the end of paint switches it
        // off again.
        m_p.setRenderHint(QPainter::Antialiasing);
        // A segment is drawn only between neighbouring years that both have an overall score, so a
        // year without one breaks the line.
        for (size_t i = 1; i < years.size(); ++i)
            if (years[i - 1].xt && years[i].xt)
                line(xOf(i - 1), yOf(*years[i - 1].xt), xOf(i), yOf(*years[i].xt), LineColour, 0.6);
        bool any = false;
        for (size_t i = 0; i < years.size(); ++i) {
            if (!years[i].xt) {
                text(QRectF(xOf(i) - step / 2, bottom - 5, step, 4), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("ni izračunan"), reportFont(6.5), Grey);
                continue;
            }
            any = true;
            const double y = yOf(*years[i].xt);
            // Drawing without a pen leaves the dot with no outline. The brush stays set until
            // paint restores the painter.
            m_p.setPen(Qt::NoPen);
            m_p.setBrush(LineColour);
            m_p.drawEllipse(QPointF(xOf(i) * m_unit, y * m_unit), 1.3 * m_unit, 1.3 * m_unit);
            // The value label sits 5.5 mm above the dot's centre, clear of the 1.3 mm radius.
            text(QRectF(xOf(i) - 8, y - 5.5, 16, 3.8), Qt::AlignHCenter | Qt::AlignVCenter,
                 formatFixed(*years[i].xt, 1), reportFont(7, true), LineColour);
        }
        // Shown over the upper half of the plot only when no year has a score. Each such year
        // already carries its own small note.
        if (!any)
            text(QRectF(left, top, right - left, (bottom - top) / 2), Qt::AlignCenter | Qt::TextWordWrap,
                 QStringLiteral("Skupni gibalni rezultat ni bil izračunan v nobenem šolskem letu."),
                 reportFont(8), Grey);
    }

    void explanation(double top)
    {
        text(QRectF(0, top, PageWidth, 5), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Kako brati poročilo"), reportFont(9, true));
        QStringList bands;
        // Builds the band legend from the same names and ranges as the chart, one "name (T range)"
        // entry per band from 1 to 5.
        for (int band = 1; band <= 5; ++band)
            bands << QStringLiteral("%1 (T %2)").arg(scoreBandName(band), scoreBandRange(band));
        const QString s =
            QStringLiteral("T-vrednost primerja rezultat z rezultati vrstnikov istega spola in starosti: 50 "
                           "je povprečje, "
                           "10 točk je en standardni odklon, zato ima približno dve tretjini otrok "
                           "T-vrednost med 40 in 60. "
                           "Pri gibalnih testih višja T-vrednost vedno pomeni boljši rezultat, tudi pri "
                           "tekih, kjer je boljši "
                           "krajši čas. Ocene: %1.\n"
                           "»Boljši od 63 % vrstnikov« pomeni, da je 63 od 100 vrstnikov istega spola in "
                           "starosti doseglo "
                           "slabši rezultat. Percentil telesne mere pove, kje je mera med vrstniki: pri 50. "
                           "percentilu ima "
                           "polovica vrstnikov manjšo, polovica večjo mero.\n"
                           "Skupni gibalni rezultat je povprečje T-vrednosti osmih gibalnih testov; izračuna "
                           "se le, ko so "
                           "opravljeni vsi. Graf kaže, kako se je spreminjal skozi šolska leta.")
                .arg(bands.join(QStringLiteral(", ")));
        const QFont font = reportFont(8.5);
        const double h = wrappedHeight(PageWidth, s, font);
        text(QRectF(0, top + 5.5, PageWidth, h + 0.5), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, s,
             font);
    }

    // Placed on the page's last 7 mm whatever the content above, and drawn only when the report
    // has a notice.
    void normNotice()
    {
        if (m_r.normNotice.isEmpty())
            return;
        line(0, PageHeight - 7, PageWidth, PageHeight - 7, QColor(190, 190, 200), 0.15);
        text(QRectF(0, PageHeight - 6.5, PageWidth, 6), Qt::AlignLeft | Qt::AlignVCenter, m_r.normNotice,
             reportFont(8, true));
    }

    QPainter& m_p;
    const ParentReport& m_r;
    double m_unit;
};

// Paints the reports into the file through a save file: the file appears
// only when it is whole. False when the progress stopped it.
bool writePdf(const QString& path, const QString& title, const std::vector<const ParentReport*>& reports,
              const std::function<bool(int)>& before)
{
    // QSaveFile writes to a temporary file and puts it at path only on commit. cancelWriting
    // discards it and leaves any earlier file at path as it was.
    QSaveFile file(path);
    // Builds an IoError that names the path with native separators. Callers throw it.
    const auto failed = [&](const QString& why) {
        return IoError(
            QStringLiteral("Datoteke %1 ni mogoče zapisati: %2").arg(QDir::toNativeSeparators(path), why));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed(file.errorString());
    {
        // The writer lives only inside this block, so it is gone before commit and commit sees the
        // finished output.
        QPdfWriter writer(&file);
        // 300 dpi fixes ParentPage's unit at about 11.81 device pixels per mm.
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Gibomer"));
        prepareReportDevice(writer);
        QPainter painter;
        if (!painter.begin(&writer))
            throw failed(QStringLiteral("PDF se ne začne."));
        for (size_t i = 0; i < reports.size(); ++i) {
            // The callback gets the index of the page about to be drawn. A false return ends the
            // painter, drops the temporary file and returns false, so nothing appears at path.
            if (before && !before(int(i))) {
                painter.end();
                file.cancelWriting();
                return false;
            }
            // newPage separates the pages, so it is skipped before the first one.
            if (i > 0)
                writer.newPage();
            paintParentReport(painter, *reports[i]);
        }
        painter.end();
    }
    if (!file.commit())
        throw failed(file.errorString());
    return true;
}

} // namespace

void paintParentReport(QPainter& painter, const ParentReport& report)
{
    ParentPage(painter, report).paint();
}

QString parentReportTitle(const ParentReport& report)
{
    return QStringLiteral("Poročilo za starše - ") + report.fileName;
}

QString classParentReportsTitle(int year, int grade, const QString& oddelek)
{
    // Grade 5, oddelek "A" and year 2024 give "Poročila za starše - 5.A 2023-2024". There is no
    // separator between grade and oddelek.
    return QStringLiteral("Poročila za starše - %1.%2 %3-%4").arg(grade).arg(oddelek).arg(year - 1).arg(year);
}

bool writeParentReportsPdf(const QString& path, const std::vector<ParentReport>& reports,
                           const BatchProgress& progress)
{
    // Pointers into reports, valid only for the duration of this call.
    std::vector<const ParentReport*> pages;
    for (const ParentReport& report : reports)
        pages.push_back(&report);
    // A single report takes its pupil's title, and several take the class title from the first
    // report. No reports gives a generic title and a PDF with no pages drawn.
    const QString title =
        reports.size() == 1 ? parentReportTitle(reports.front())
        : reports.empty()
            ? QStringLiteral("Poročila za starše")
            : classParentReportsTitle(reports.front().year, reports.front().grade, reports.front().oddelek);
    const int total = int(reports.size());
    // Adapts progress to writePdf's per-page callback. Without progress every page is drawn. After
    // success a final call reports (total, total), and its return value is ignored.
    const bool written =
        writePdf(path, title, pages, [&](int done) { return !progress || progress(done, total); });
    if (written && progress)
        progress(total, total);
    return written;
}

QStringList parentReportFileNames(const std::vector<ParentReport>& reports)
{
    QStringList names;
    QSet<QString> taken; // folded: Windows and macOS file systems ignore letter case
    for (const ParentReport& report : reports) {
        // A blank fileName falls back to "Učenec" with the pupil id. Otherwise NFC makes composed
        // and decomposed forms of letters such as č compare the same.
        const QString name0 = report.fileName.trimmed().isEmpty()
                                  ? QStringLiteral("Učenec %1").arg(report.pupilId)
                                  : report.fileName.normalized(QString::NormalizationForm_C);
        const QString base = writableFileName(name0);
        QString name = base;
        // Names are checked case-folded, so "Novak Ana" followed by "NOVAK ANA" gives "NOVAK ANA
        // (2)". The loop also steps past a numbered name that another report already holds.
        for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
            name = QStringLiteral("%1 (%2)").arg(base).arg(n);
        taken.insert(name.toCaseFolded());
        names << name + QStringLiteral(".pdf");
    }
    return names;
}

FolderWritten writeParentReportFolder(const QString& folder, const std::vector<ParentReport>& reports,
                                      const BatchProgress& progress)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw IoError(QStringLiteral("Mape %1 ni mogoče narediti.").arg(QDir::toNativeSeparators(folder)));
    const QStringList names = parentReportFileNames(reports);
    const int total = int(reports.size());
    FolderWritten result;
    for (int i = 0; i < total; ++i) {
        // Asked before each file. Stopping returns the files written so far with stopped set, and
        // those files stay on disk.
        if (progress && !progress(i, total)) {
            result.stopped = true;
            return result;
        }
        const QString path = QDir(folder).filePath(names[i]);
        // With an empty callback writePdf cannot stop early, so only an IoError ends a file. It is
        // rethrown with the pupil's name and i, the number of files already written.
        try {
            writePdf(path, parentReportTitle(reports[size_t(i)]), {&reports[size_t(i)]}, {});
        } catch (const IoError& error) {
            throw IoError(QStringLiteral("Poročila ni mogoče zapisati: %1 (zapisanih je %2 od %3). %4")
                              .arg(reports[size_t(i)].name)
                              .arg(i)
                              .arg(total)
                              .arg(error.message()));
        }
        result.files << path;
    }
    if (progress)
        progress(total, total);
    return result;
}

} // namespace gibomer

/*
 * Shows the results of one school year, grade and class (or all classes of the grade) as a table,
 * a T-score chart and a completeness table for the whole year. sbPrikaziClick computes the
 * overview and completeness from TDM, fills the views through showTables, and remembers the choice
 * in a static so the next window opens on it and shows it at once. Double-clicking an empty result
 * opens a menu of exemption reasons; setReason writes the chosen one and rebuilds the view,
 * keeping the cell and scroll position. The remaining buttons save both tables or write parents'
 * PDF reports, one file or one per pupil, behind a cancellable progress window.
 */
#include "ui/analysis/UF_PREGLEDODDELKA.h"
#include "ui/widgets/WindowFit.h"

#include "analysis/ClassOverviewTable.h"
#include "analysis/Exemptions.h"
#include "analysis/ParentReportPdf.h"
#include "analysis/ReportOutput.h"
#include "analysis/ScoreBands.h"
#include "analysis/TableSaving.h"
#include "charts/ClassScoresChart.h"
#include "core/DataModule.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "ui/core/GibomerApplication.h"
#include "ui/core/Help.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <memory>
#include <qcustomplot.h>

namespace gibomer {

namespace {

// Columns before the tests in the overview's table (identifier, surname,
// name, class, sex, age).
constexpr int LeadColumns = 6;

// A read-only grid with single-cell selection and no row numbers, whose row height is the font
// height plus 6 pixels.
QTableWidget* makeGrid(const QString& name)
{
    auto* grid = new QTableWidget;
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: rgb(117, 124, 228); color: white; padding: 2px; }"));
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

// Only the first header row of the sheet becomes the column titles, and an empty header gives zero
// columns. String cells are left-aligned and other values right-aligned. A cell's background is
// applied only when the sheet gives one.
void fillGrid(QTableWidget* grid, const TableSheet& sheet)
{
    grid->clear();
    const QStringList heading = sheet.header.empty() ? QStringList() : sheet.header.front();
    grid->setColumnCount(int(heading.size()));
    grid->setHorizontalHeaderLabels(heading);
    grid->setRowCount(int(sheet.rows.size()));
    for (int r = 0; r < int(sheet.rows.size()); ++r) {
        const auto& cells = sheet.rows[size_t(r)];
        for (int c = 0; c < int(cells.size()); ++c) {
            const TableCell& cell = cells[size_t(c)];
            auto* item = new QTableWidgetItem(tableCellText(cell));
            const bool text = cell.value.typeId() == QMetaType::QString;
            item->setTextAlignment(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
            if (!cell.background.isEmpty())
                item->setBackground(QColor(cell.background));
            grid->setItem(r, c, item);
        }
    }
    grid->resizeColumnsToContents();
}

// The year, grade and class last shown: a new window of the same run starts with them.
struct Choice
{
    int year = 0;
    int grade = 0;
    QString oddelek;
};
// The function-local static holds one choice per process, so it outlives each window;
// forgetLastChoice resets it.
std::optional<Choice>& lastChoice()
{
    static std::optional<Choice> choice;
    return choice;
}

// The school year shown by default: the one that ends next summer from September on.
int currentSchoolYear()
{
    // In September or later of year Y the result is Y+1; before September it is Y. For example,
    // March of Y gives Y, and October of Y gives Y+1.
    const QDate today = QDate::currentDate();
    return today.month() >= 9 ? today.year() + 1 : today.year();
}

} // namespace

// Each test takes two columns after the six lead columns, and this is the first of its pair. Test
// 1 gives column 6, and test 3 gives 6 + 2×2 = 10.
int TF_PREGLEDODDELKA::rawColumn(int test)
{
    return LeadColumns + 2 * (test - 1);
}

TF_PREGLEDODDELKA::TF_PREGLEDODDELKA(TDM& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_prompter(prompter)
{
    setObjectName(QStringLiteral("F_PREGLEDODDELKA"));
    setWindowTitle(QStringLiteral("Pregled oddelka"));
    setStyleSheet(QStringLiteral("QDialog { background: rgb(230, 230, 255); }"));

    m_leto = new QSpinBox;
    m_leto->setObjectName(QStringLiteral("seLeto"));
    m_leto->setRange(1950, 2200);
    m_letoPred = new QLabel;
    connect(m_leto, &QSpinBox::valueChanged, this,
            [this](int year) { m_letoPred->setText(QStringLiteral("%1/").arg(year - 1)); });
    m_leto->setValue(currentSchoolYear());
    // The label is also set directly, because valueChanged does not fire when setValue leaves the
    // value unchanged.
    m_letoPred->setText(QStringLiteral("%1/").arg(m_leto->value() - 1));
    m_razred = new QSpinBox;
    m_razred->setObjectName(QStringLiteral("seRazred"));
    m_razred->setRange(0, 9);
    m_razred->setValue(1);
    m_oddelek = new QLineEdit;
    m_oddelek->setObjectName(QStringLiteral("eOddelek"));
    m_oddelek->setMaximumWidth(60);
    m_oddelek->setPlaceholderText(QStringLiteral("vsi"));
    m_oddelek->setToolTip(QStringLiteral("Prazno polje: vsi oddelki razreda"));
    connect(m_oddelek, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = m_oddelek->cursorPosition();
        // setText puts the cursor at the end, so it is put back where the user was typing.
        m_oddelek->setText(text.toUpper());
        m_oddelek->setCursorPosition(at);
    });

    auto* prikazi = new QPushButton(QStringLiteral("&Prikaži"));
    prikazi->setObjectName(QStringLiteral("sbPrikazi"));
    prikazi->setDefault(true);
    auto* shrani = new QPushButton(QStringLiteral("&Shrani tabelo ..."));
    shrani->setObjectName(QStringLiteral("sbShrani"));
    auto* starsi = new QPushButton(QStringLiteral("Po&ročila za starše ..."));
    starsi->setObjectName(QStringLiteral("sbStarsi"));
    starsi->setToolTip(QStringLiteral("Poročilo za starše vsakega učenca prikazanega oddelka (PDF)"));
    // The button only opens this menu; each entry writes the reports of the shown class in its own
    // way.
    auto* starsiMenu = new QMenu(starsi);
    connect(starsiMenu->addAction(QStringLiteral("Vsi učenci v en PDF ...")), &QAction::triggered, this,
            &TF_PREGLEDODDELKA::parentReportsToPdf);
    connect(starsiMenu->addAction(QStringLiteral("Vsak učenec v svoj PDF v izbrani mapi ...")),
            &QAction::triggered, this, &TF_PREGLEDODDELKA::parentReportsToFolder);
    starsi->setMenu(starsiMenu);
    auto* pomoc = new QPushButton(QStringLiteral("Po&moč"));
    pomoc->setObjectName(QStringLiteral("sbPomoc"));
    auto* zapri = new QPushButton(QStringLiteral("&Zapri"));
    zapri->setObjectName(QStringLiteral("sbZapri"));
    connect(prikazi, &QPushButton::clicked, this, &TF_PREGLEDODDELKA::sbPrikaziClick);
    connect(shrani, &QPushButton::clicked, this, &TF_PREGLEDODDELKA::sbShraniClick);
    connect(pomoc, &QPushButton::clicked, this, [] { ShowHelpTopic(QStringLiteral("Pregledoddelka")); });
    connect(zapri, &QPushButton::clicked, this, &QDialog::accept);

    auto* strip = new QHBoxLayout;
    strip->addWidget(new QLabel(QStringLiteral("Šolsko leto")));
    strip->addWidget(m_letoPred);
    strip->addWidget(m_leto);
    strip->addSpacing(12);
    strip->addWidget(new QLabel(QStringLiteral("Razred")));
    strip->addWidget(m_razred);
    strip->addSpacing(12);
    strip->addWidget(new QLabel(QStringLiteral("Oddelek")));
    strip->addWidget(m_oddelek);
    strip->addSpacing(12);
    strip->addWidget(prikazi);
    strip->addStretch();
    strip->addWidget(pomoc);
    strip->addWidget(zapri);
    // What the shown class can be saved as goes on a second row, beside the
    // status line: one row of everything is wider than a magnified small screen.
    setTabOrder(prikazi, pomoc);
    // Puts Pomoč and Zapri after Prikaži in keyboard order, since Shrani and the parents' button
    // sit on the second row.
    setTabOrder(pomoc, zapri);

    m_status = new QLabel(QStringLiteral("Izberite šolsko leto, razred in oddelek ter kliknite »Prikaži«."));
    m_status->setObjectName(QStringLiteral("lStanje"));
    m_status->setWordWrap(true);

    m_grid = makeGrid(QStringLiteral("gOddelek"));
    m_grid->setToolTip(QStringLiteral("Dvojni klik na prazen rezultat: razlog, zakaj test ni opravljen"));
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TF_PREGLEDODDELKA::reasonMenu);
    m_completenessGrid = makeGrid(QStringLiteral("gPopolnost"));

    auto* legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("T-vrednosti:")));
    for (int band = 1; band <= 5; ++band) {
        auto* swatch = new QLabel(scoreBandName(band));
        swatch->setStyleSheet(QStringLiteral("background: %1; padding: 2px 6px; border: 1px solid #999;")
                                  .arg(scoreBandColour(band)));
        legend->addWidget(swatch);
    }
    legend->addStretch();
    auto* classPage = new QWidget;
    auto* classLayout = new QVBoxLayout(classPage);
    classLayout->addWidget(m_grid);
    classLayout->addLayout(legend);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(classPage, QStringLiteral("Oddelek"));
    m_completenessTitle = new QLabel;
    m_completenessTitle->setObjectName(QStringLiteral("lPopolnost"));
    m_completenessTitle->setWordWrap(true);
    auto* completenessPage = new QWidget;
    auto* completenessLayout = new QVBoxLayout(completenessPage);
    completenessLayout->addWidget(m_completenessTitle);
    completenessLayout->addWidget(m_completenessGrid, 1);
    m_chart = new QCustomPlot;
    m_chart->setObjectName(QStringLiteral("DBChart"));
    // Inserting at index 1 puts the chart between the class tab and the completeness tab added
    // next.
    m_pages->insertTab(1, m_chart, QStringLiteral("Graf T-vrednosti"));
    m_pages->addTab(completenessPage, QStringLiteral("Popolnost leta"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(strip);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(shrani);
    statusRow->addWidget(starsi);
    layout->addLayout(statusRow);
    layout->addWidget(m_pages, 1);
    resizeWithinScreen(*this, QSize(1200, 680));

    // A window opened again in the same run returns to the last shown year, grade and class and
    // shows them at once, through runReported.
    if (const std::optional<Choice>& last = lastChoice()) {
        m_leto->setValue(last->year);
        m_razred->setValue(last->grade);
        m_oddelek->setText(last->oddelek);
        runReported([this] { sbPrikaziClick(); });
    }
}

void TF_PREGLEDODDELKA::forgetLastChoice()
{
    lastChoice().reset();
}

void TF_PREGLEDODDELKA::sbPrikaziClick()
{
    // A class field that is blank after trimming becomes nullopt, which asks for every class of
    // the grade.
    const QString oddelek = m_oddelek->text().trimmed();
    m_overview = classOverview(m_dm, m_leto->value(), m_razred->value(),
                               oddelek.isEmpty() ? std::nullopt : std::optional<QString>(oddelek));
    m_completeness = completeness(m_dm, m_leto->value());
    // The choice is stored only after both computations have returned, so one that throws leaves
    // the previous choice in place.
    lastChoice() = Choice{m_leto->value(), m_razred->value(), oddelek};
    showTables();
}

void TF_PREGLEDODDELKA::showTables()
{
    const QString title = classOverviewTitle(m_overview);
    m_status->setText(m_overview.pupils.empty()
                          ? title + QStringLiteral(": ni učencev z rezultati.")
                          : title +
                                QStringLiteral(": učencev %1. Pod učenci so povprečja, mediane in število "
                                               "izmerjenih, manjkajočih in opravičenih po testih.")
                                    .arg(m_overview.pupils.size()));
    fillGrid(m_grid, classOverviewSheet(m_overview));
    // Reasons in grey italics.
    for (int r = 0; r < int(m_overview.pupils.size()); ++r)
        for (int i = 1; i <= TestCount; ++i)
            if (m_overview.pupils[size_t(r)].tests[i].exempt()) {
                QTableWidgetItem* item = m_grid->item(r, rawColumn(i));
                QFont font = item->font();
                font.setItalic(true);
                item->setFont(font);
                item->setForeground(QColor(90, 90, 90));
            }
    drawClassScores(*m_chart, m_overview);
    const TableSheet matrix = completenessMatrix(m_completeness);
    // With no classes in the year, the title names the school year instead, e.g. year 2025 gives
    // "2024/2025".
    m_completenessTitle->setText(
        m_completeness.classes.empty()
            ? QStringLiteral("V šolskem letu %1/%2 ni rezultatov.")
                  .arg(m_completeness.year - 1)
                  .arg(m_completeness.year)
            : matrix.title +
                  QStringLiteral(" po oddelkih in testih: izmerjeni med izmerjenimi in manjkajočimi; "
                                 "opravičeni testi se ne štejejo."));
    fillGrid(m_completenessGrid, matrix);
}

void TF_PREGLEDODDELKA::reasonMenu(int row, int column)
{
    // Summary rows under the pupils and columns outside the test pairs are ignored.
    if (row < 0 || row >= int(m_overview.pupils.size()) || column < rawColumn(1) ||
        column >= rawColumn(TestCount + 1))
        return;
    // Both columns of a pair map to one test: column 8 or 9 gives (8 − 6) / 2 + 1 = 2.
    const int test = (column - LeadColumns) / 2 + 1;
    QMenu menu(this);
    for (const QString& reason : exemptionReasons())
        menu.addAction(reason)->setData(reason);
    menu.addSeparator();
    // This entry carries an empty reason, which setReason passes on as it is.
    menu.addAction(QStringLiteral("Brez razloga"))->setData(QString());
    // When the menu is dismissed, exec returns null and nothing is written.
    if (const QAction* chosen = menu.exec(QCursor::pos()))
        setReason(row, test, chosen->data().toString());
}

void TF_PREGLEDODDELKA::setReason(int pupilRow, int test, const QString& reason)
{
    const OverviewPupil& p = m_overview.pupils.at(size_t(pupilRow));
    // Reasons are refused for a test that has a result; only untested cells take one.
    if (p.tests[test].tested()) {
        m_prompter.message(QStringLiteral("Test %1 ima rezultat, zato razlog ni potreben.")
                               .arg(QString::fromLatin1(TestCodes[test])));
        return;
    }
    setExemption(m_dm, p.id, m_overview.year, QString::fromLatin1(TestCodes[test]), reason);
    // The scroll position is read before sbPrikaziClick refills the grid, so the view can return
    // to the same place and the same cell.
    const int scroll = m_grid->verticalScrollBar() ? m_grid->verticalScrollBar()->value() : 0;
    sbPrikaziClick();
    m_grid->setCurrentCell(pupilRow, rawColumn(test));
    m_grid->verticalScrollBar()->setValue(scroll);
}

void TF_PREGLEDODDELKA::sbShraniClick()
{
    // Saving is refused only when both tables are empty; a year with results but an empty class
    // still saves.
    if (m_overview.pupils.empty() && m_completeness.classes.empty()) {
        m_prompter.message(QStringLiteral("Tabela je prazna. Najprej kliknite »Prikaži«."));
        return;
    }
    const std::vector<TableSheet> sheets = {classOverviewSheet(m_overview),
                                            completenessSheet(m_completeness)};
    const QString path = saveTables(m_prompter, classOverviewTitle(m_overview), sheets, scoreBandsLegend());
    // An empty path means the save was cancelled or failed, and the status line stays as it was.
    if (path.isEmpty())
        return;
    m_status->setText(QStringLiteral("Tabela je shranjena v %1.").arg(QDir::toNativeSeparators(path)));
}

std::vector<ParentReport> TF_PREGLEDODDELKA::classReports()
{
    if (m_overview.pupils.empty()) {
        m_prompter.message(QStringLiteral("Najprej prikažite oddelek z rezultati (»Prikaži«)."));
        return {};
    }
    // An empty class in the overview means the whole grade was shown; parents' reports need a
    // single class.
    if (m_overview.oddelek.isEmpty()) {
        m_prompter.message(
            QStringLiteral("Poročila za starše so za en oddelek: vpišite oddelek in kliknite »Prikaži«."));
        return {};
    }
    return classParentReports(m_dm, m_overview.year, m_overview.grade, m_overview.oddelek);
}

// The progress window of writing a class's reports, shown at once.
std::unique_ptr<QProgressDialog> TF_PREGLEDODDELKA::reportsProgress(int count)
{
    auto progress = std::make_unique<QProgressDialog>(QStringLiteral("Poročila za starše ..."),
                                                      QStringLiteral("Prekini"), 0, count, this);
    progress->setWindowTitle(QStringLiteral("Poročila za starše"));
    // Window-modal with zero minimum duration, so it appears at once and blocks only this window.
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    return progress;
}

std::function<bool(int, int)> TF_PREGLEDODDELKA::progressStep(QProgressDialog& progress)
{
    // The callback holds a reference to the progress window, which the callers keep alive until
    // the writing ends. It returns false after Prekini so the writer stops.
    return [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setLabelText(QStringLiteral("Poročila za starše: %1 od %2").arg(done).arg(total));
        progress.setValue(done);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
}

void TF_PREGLEDODDELKA::parentReportsToPdf()
{
    const std::vector<ParentReport> reports = classReports();
    if (reports.empty())
        return;
    const QString title = classParentReportsTitle(m_overview.year, m_overview.grade, m_overview.oddelek);
    QString path = m_prompter.saveFile(QStringLiteral("Shrani poročila za starše"),
                                       documentsFolder() + QLatin1Char('/') + writableFileName(title) +
                                           QStringLiteral(".pdf"),
                                       QStringLiteral("Dokument PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name typed without an extension gets ".pdf".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    const std::unique_ptr<QProgressDialog> progress = reportsProgress(int(reports.size()));
    // Set before the writing, so this text stays if writeParentReportsPdf throws.
    m_status->setText(QStringLiteral("Poročila za starše niso bila zapisana."));
    if (!writeParentReportsPdf(path, reports, progressStep(*progress))) {
        m_status->setText(QStringLiteral("Pisanje poročil za starše je prekinjeno; datoteka ni zapisana."));
        return;
    }
    // Each report is one page, so the page count is the number of reports.
    m_status->setText(QStringLiteral("Poročila za starše (strani: %1) so shranjena v %2.")
                          .arg(reports.size())
                          .arg(QDir::toNativeSeparators(path)));
}

void TF_PREGLEDODDELKA::parentReportsToFolder()
{
    const std::vector<ParentReport> reports = classReports();
    if (reports.empty())
        return;
    const QString folder = m_prompter.chooseFolder(
        QStringLiteral("Mapa za poročila za starše (PDF za vsakega učenca)"), documentsFolder());
    if (folder.isEmpty())
        return;
    // The existing files are counted first, so the user is asked only once for the whole class,
    // e.g. "(3)".
    int existing = 0;
    for (const QString& name : parentReportFileNames(reports))
        existing += QFileInfo::exists(QDir(folder).filePath(name)) ? 1 : 0;
    if (existing > 0 &&
        !m_prompter.confirm(
            QStringLiteral("V mapi %1 so že datoteke z imeni teh poročil (%2). Jih zamenjam z novimi?")
                .arg(QDir::toNativeSeparators(folder))
                .arg(existing)))
        return;
    const std::unique_ptr<QProgressDialog> progress = reportsProgress(int(reports.size()));
    // Replaced when the writing ends; stays when it fails (the error is shown then).
    m_status->setText(QStringLiteral("Poročila za starše niso bila zapisana do konca."));
    const FolderWritten written = writeParentReportFolder(folder, reports, progressStep(*progress));
    // written.files counts only the files actually written, so after a stop the message shows how
    // far it got, e.g. 12 of 25.
    m_status->setText((written.stopped
                           ? QStringLiteral("Prekinjeno: zapisana poročila za starše: %1 od %2 v mapi %3.")
                           : QStringLiteral("Zapisana poročila za starše: %1 od %2 v mapi %3."))
                          .arg(written.files.size())
                          .arg(reports.size())
                          .arg(QDir::toNativeSeparators(folder)));
}

} // namespace gibomer

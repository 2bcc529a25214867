// The analysis windows over the small school: the selection window's
// defaults and handlers, the view's grid colours, axes and reference strip,
// the chart settings, and the view rendered for every kind.
#include "core/Formats.h"
#include "core/Sql.h"
#include "exchange/Workbook.h"
#include "support/PdfText.h"
#include "support/TestData.h"
#include "ui/analysis/AnalysisGrid.h"
#include "ui/analysis/UF_PREGLEDI.h"
#include "ui/analysis/UF_PREGLEDI_IZBIRA.h"
#include "ui/analysis/UF_UREDIGRAF.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Fixture built on TestSchool, which supplies dm, folder, prompter and exec. It wires one analysis
// view to its selection window and its chart-settings window in the same way for every test, so
// the handlers under test can reach each other.
class AnalysisWindows : public ::testing::Test, protected TestSchool
{
protected:
    void SetUp() override
    {
        fillSmallSchool(*dm);
        view = std::make_unique<TF_PREGLEDI>(*dm);
        // The view reads the screen width through this callable. Pinning it to 1024 keeps the
        // window and chart sizes the same whatever display runs the tests.
        view->screenWidth = [] { return 1024; };
        // The fixed date lies in the 2020/2021 school year, which the parents' report title below
        // relies on. It also keeps the default years from moving with the real clock.
        izbira = new TF_PREGLEDI_IZBIRA(*dm, *view, QDate(2021, 5, 1));
        uredi = new TF_UREDIGRAF(*dm, view.get());
        // Both windows are registered with the view, and the chart settings also with the
        // selection window, before any test clicks. Handlers on either side reach the others only
        // through these links.
        view->setSelectionWindow(izbira);
        view->setChartSettings(uredi);
        uredi->setSelectionWindow(izbira);
        // Starts the whole-school range at 2019. The default build then covers 2019 to 2021: three
        // grid rows and three series, with series[0] for 2019 and series[2] for 2021.
        izbira->seLEtoOdC->setValue(2019);
    }

    // Closing and reopening the settings dataset makes rows changed directly in SQL, such as NAZIV
    // or PRIKAZUJREFERENCNE, visible to the windows that read it.
    void reloadSettings()
    {
        dm->A_NASTAVITVE().close();
        dm->A_NASTAVITVE().open();
    }

    // Reads one settings column straight from the database rather than through the dataset, so a
    // test sees only what has actually been posted. The column name is pasted into the SQL, so
    // only literal names are passed.
    QVariant setting(const char* column)
    {
        return scalar(dm->db(), QStringLiteral("SELECT %1 FROM T_NASTAVITVE").arg(QLatin1String(column)));
    }

    // Surnames of the found pupils, in the found table's current order. Sorting checks compare
    // against this list, which is empty when nothing has been searched yet.
    QStringList pupilSurnames()
    {
        QStringList names;
        const ResultTable* found = izbira->foundPupils();
        // The null check on found also ends the loop when no search has been run.
        for (int r = 0; found && r < found->rowCount(); ++r)
            names << found->value(r, QStringLiteral("PRIIMEK")).toString();
        return names;
    }

    std::unique_ptr<TF_PREGLEDI> view;
    TF_PREGLEDI_IZBIRA* izbira = nullptr;
    TF_UREDIGRAF* uredi = nullptr;
};

} // namespace

// The title changes only when the view is shown, so the value before show is the plain default.
// Showing also sets PreviewReport back to true after the test clears it.
TEST_F(AnalysisWindows, ShowingTheViewBuildsTheChoiceAndClosingHidesTheSelectionToo)
{
    exec(QStringLiteral("UPDATE T_NASTAVITVE SET NAZIV='OŠ Gorica'"));
    reloadSettings();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Pregledi"));
    view->PreviewReport = false;
    view->show();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Analiza - OŠ Gorica"));
    EXPECT_TRUE(view->PreviewReport);
    EXPECT_EQ(view->analysis().title, QStringLiteral("Povprečni rezultati za celotno šolo (Moški+Ženske)"));
    // Three plottables, one for each year of the 2019 to 2021 range set in SetUp.
    EXPECT_EQ(view->DBChart->plottableCount(), 3);

    view->fcImageBtn3->click();
    EXPECT_TRUE(izbira->isVisible());
    // Closing the view must also hide the selection window opened from it.
    view->sbZapri->click();
    EXPECT_FALSE(izbira->isVisible());
    EXPECT_FALSE(view->isVisible());
}

TEST_F(AnalysisWindows, TheDefaultNormsNoticeShowsWhileTheyScoreAYearShown)
{
    view->show();
    // With no norm files in the program's baza folder, the notice stays hidden.
    EXPECT_TRUE(view->lNorme->isHidden()); // no norm file at all
    // QFile::copy does not overwrite an existing file, so each shipped file is copied only into a
    // folder that lacks it.
    for (const char* name : {"Tnorme.dat", "privzete-norme.txt"})
        QFile::copy(shippedPath(QStringLiteral("baza/") + QLatin1String(name)),
                    folder.programBaza() + QLatin1Char('/') + QLatin1String(name));
    // The notice is re-evaluated by a new build; the copy alone is not expected to change it.
    izbira->BuildAnalysis();
    EXPECT_FALSE(view->lNorme->isHidden());
    EXPECT_EQ(view->lNorme->text(),
              QStringLiteral("T-vrednosti so izračunane s privzetimi, neuradnimi normami."));
}

TEST_F(AnalysisWindows, SelectionStartsWithTheRunningSchoolYearAndClearsOnePageAtATime)
{
    // A September date starts a new school year. The label reads "2024/", the generation defaults
    // to 2025, and every page's range runs from 2022 to 2024.
    TF_PREGLEDI_IZBIRA september(*dm, *view, QDate(2024, 9, 1));
    EXPECT_EQ(september.seGenG->value(), 2025);
    EXPECT_EQ(september.lLEto->text(), QStringLiteral("2024/"));
    // The pupil page's generation starts empty, so its year label is empty too.
    EXPECT_TRUE(september.seGenU->isEmpty());
    EXPECT_EQ(september.lLetoU->text(), QString());
    for (QSpinBox* from :
         {september.seLEtoOdU, september.seLEtoODR, september.seLEtoOdG, september.seLEtoOdC})
        EXPECT_EQ(from->value(), 2022);
    for (QSpinBox* to : {september.seLetoDoU, september.seLEtoDor, september.SeLetoDoG, september.seLEtoDoC})
        EXPECT_EQ(to->value(), 2024);
    EXPECT_EQ(september.PageControl1->currentWidget(), september.tsCelotna);

    // The label follows the generation at once: generation 2020 shows "2019/", one year earlier.
    september.seGenU->setValue(2020);
    EXPECT_EQ(september.lLetoU->text(), QStringLiteral("2019/"));
    september.seRazredR->setValue(4);
    september.eOddelekR->setText(QStringLiteral("B"));
    september.RgSpolR->button(2)->setChecked(true);
    september.seRazredG->setValue(3);
    september.rgSpolG->button(1)->setChecked(true);
    // The class page's clear button resets only that page: the class goes empty, the section blank
    // and the sex group back to id 0. The generation page's values survive.
    september.sbIzprazniR->click();
    EXPECT_TRUE(september.seRazredR->isEmpty());
    EXPECT_TRUE(september.eOddelekR->text().isEmpty());
    EXPECT_EQ(september.RgSpolR->checkedId(), 0);
    EXPECT_EQ(september.seRazredG->value(), 3); // the generation page keeps its fields
    EXPECT_EQ(september.rgSpolG->checkedId(), 1);

    // The pupil page returns to the sub-page last shown.
    september.rgTip->button(0)->click();
    EXPECT_EQ(september.PageControl2->currentWidget(), september.tsU1);
    september.fcImageBtn8->click();
    EXPECT_EQ(september.PageControl2->currentWidget(), september.tsU2);
    september.rgTip->button(1)->click();
    EXPECT_EQ(september.PageControl1->currentWidget(), september.tsRazred);
    september.rgTip->button(0)->click();
    EXPECT_EQ(september.PageControl2->currentWidget(), september.tsU2);
    september.fcImageBtn3->click();
    EXPECT_EQ(september.PageControl2->currentWidget(), september.tsU1);
}

TEST_F(AnalysisWindows, FoundPupilsSortByTitleClicksAndADoubleClickBuildsTheirAnalysis)
{
    // Kind 0 is the pupil page. Searching 2019 to 2021 finds the five pupils of the small school.
    izbira->rgTip->button(0)->click();
    izbira->seLEtoOdU->setValue(2019);
    izbira->seLetoDoU->setValue(2021);
    izbira->fcImageBtn8->click();
    ASSERT_EQ(pupilSurnames().size(), 5);

    QHeaderView* header = izbira->wwDBGrid1->horizontalHeader();
    // The first click on a column sorts it ascending. A second click on the same column reverses
    // it, in both the grid model and the found table.
    Q_EMIT header->sectionClicked(1); // PRIIMEK
    EXPECT_EQ(pupilSurnames().first(), QStringLiteral("BREZ"));
    Q_EMIT header->sectionClicked(1);
    EXPECT_EQ(izbira->wwDBGrid1->model()->index(0, 1).data().toString(), QStringLiteral("ZUPAN"));
    EXPECT_EQ(pupilSurnames().first(), QStringLiteral("ZUPAN"));
    // A click on a new column starts ascending again, so the later click on PRIIMEK gives A to Z,
    // not the reverse of the earlier state.
    Q_EMIT header->sectionClicked(2); // IME, ascending
    EXPECT_EQ(pupilSurnames(), (QStringList{"KOŠIR", "NOVAK", "ZUPAN", "KRAJNC", "BREZ"}));
    Q_EMIT header->sectionClicked(1);
    EXPECT_EQ(pupilSurnames(), (QStringList{"BREZ", "KOŠIR", "KRAJNC", "NOVAK", "ZUPAN"}));

    izbira->show();
    // Row 1 is KOŠIR only because of the ascending surname sort just made.
    izbira->wwDBGrid1->setCurrentIndex(izbira->wwDBGrid1->model()->index(1, 1)); // KOŠIR
    // A double-click builds that pupil's analysis. The title is the first name and surname
    // followed by the birth date.
    Q_EMIT izbira->wwDBGrid1->doubleClicked(izbira->wwDBGrid1->model()->index(1, 1));
    EXPECT_EQ(view->analysis().title, QStringLiteral("ANA KOŠIR, 04.03.2012"));
    EXPECT_EQ(view->DBChart->plottableCount(), 3);
    EXPECT_EQ(view->DBChartX->plottableCount(), 3);
    EXPECT_FALSE(izbira->isVisible()); // closed after the build...

    izbira->show();
    // With cbOstani checked, another build leaves the selection window on show.
    izbira->cbOstani->setChecked(true);
    izbira->fcImageBtn6->click();
    EXPECT_TRUE(izbira->isVisible()); // ...unless it stays on top
}

// The parents' report is offered for a pupil's analysis only, for its latest year with results.
TEST_F(AnalysisWindows, ParentReportOfThePupilShown)
{
    izbira->rgTip->button(0)->click();
    izbira->seLEtoOdU->setValue(2019);
    izbira->seLetoDoU->setValue(2021);
    izbira->fcImageBtn8->click();
    // After the surname sort of the search, row 0 is BREZ, who has no results in the years shown.
    izbira->wwDBGrid1->setCurrentIndex(izbira->wwDBGrid1->model()->index(0, 1)); // BREZ: no results
    izbira->BuildAnalysis();
    ASSERT_TRUE(view->sbStarsi->isVisibleTo(view.get()));
    prompter.expectMessage(
        QStringLiteral("Učenec v prikazanih letih nima rezultatov, zato poročila za starše ni."));
    // For a pupil without results, the button gives only the message and asks for no file.
    view->sbStarsiClick();
    izbira->wwDBGrid1->setCurrentIndex(izbira->wwDBGrid1->model()->index(1, 1)); // KOŠIR
    izbira->BuildAnalysis();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("starsi"));
    // The save path is given without an extension; ".pdf" is appended, as the page checks below
    // show. The message naming the school year is allowed but not required.
    prompter.expectSaveFile(pdf).allowMessages(QStringLiteral("Poročilo za starše (šolsko leto 2020/2021)"));
    view->sbStarsiClick();
    // The proposed file name puts the surname first in title case, while the PDF text below puts
    // the first name first.
    EXPECT_TRUE(prompter.lastProposedPath.endsWith(QStringLiteral("Poročilo za starše - Košir Ana.pdf")))
        << prompter.lastProposedPath.toStdString();
    ASSERT_EQ(pdfPageCount(pdf + QStringLiteral(".pdf")), 1);
    const QString text = pdfPageText(pdf + QStringLiteral(".pdf"), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Ana Košir 3. A, šolsko leto 2020/2021"))) << text.toStdString();

    // Kind 3 is not a pupil analysis, so the parents' report button is hidden after the build.
    izbira->rgTip->button(3)->click();
    izbira->BuildAnalysis();
    EXPECT_FALSE(view->sbStarsi->isVisibleTo(view.get()));
}

TEST_F(AnalysisWindows, GridColoursYearsTScoresAndXtWithTheirYearsColour)
{
    izbira->BuildAnalysis();
    // Column 0 holds the year. Tests 1 to 11 each have a raw and a T column, at 2k-1 and 2k, and
    // column 23 holds XT: 24 columns in all.
    QAbstractItemModel* model = view->wwDBGrid1->model();
    ASSERT_EQ(model->rowCount(), 3);
    ASSERT_EQ(model->columnCount(), 24);
    const QColor year2019 = view->analysis().chart.series[0].colour;
    const QColor year2021 = view->analysis().chart.series[2].colour;
    for (int column : {0, 2, 4, 14, 20, 22, 23}) // year, ATVT, ATTT, DTT, T60T, T600T, XT
        EXPECT_EQ(model->index(0, column).data(Qt::BackgroundRole).value<QColor>(), year2019) << column;
    for (int column : {1, 3, 13, 19}) // ATV, ATT, DT, T60
        EXPECT_FALSE(model->index(0, column).data(Qt::BackgroundRole).isValid()) << column;
    EXPECT_EQ(model->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), year2021);
    // Series colours are numbered from 1, so the third row, 2021, uses seriesColour(3).
    EXPECT_EQ(year2021, seriesColour(3));
    // Raw values without decimals, T-scores with one, decimal comma.
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("147"));
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("57,5"));

    // The grid's header is a TwoLineHeader. It groups each raw and T pair under the test code and
    // leaves XT ungrouped.
    auto* header = qobject_cast<TwoLineHeader*>(view->wwDBGrid1->horizontalHeader());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->groupOf(1), QStringLiteral("ATV"));
    EXPECT_EQ(header->groupOf(22), QStringLiteral("T600"));
    EXPECT_TRUE(header->groupOf(23).isEmpty());
    // Each raw value's unit under its "vr.", none under the T-scores; the reference strip too.
    EXPECT_EQ(header->unitOf(3), QStringLiteral("0,1 kg"));
    EXPECT_EQ(header->unitOf(21), QStringLiteral("s"));
    EXPECT_TRUE(header->unitOf(4).isEmpty());
    // The reference strip writes the test and its unit in one header text, separated by a line
    // break.
    EXPECT_EQ(view->wwDBGrid3->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("ATT\n0,1 kg"));
    // A build that cannot run leaves the analysis on show.
    izbira->rgTip->button(2)->click(); // a generation whose years run backwards
    izbira->seLEtoOdG->setValue(2021);
    izbira->SeLetoDoG->setValue(2020);
    prompter.expectMessage(QString::fromUtf8(GenerationYearsMessage));
    izbira->sbPregled->click();
    EXPECT_TRUE(prompter.done());
    // The refused build must not clear the previous grid or the analysis rows behind it.
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(view->analysis().A_PVRE.rowCount(), 3);
}

TEST_F(AnalysisWindows, PercentBetterAxesLabelWholeNumberTicksAndTheStripFollowsTheSetting)
{
    view->resize(1024, 768);
    izbira->BuildAnalysis();
    view->DBChart->replot();
    // yAxis2 is the percent-better axis on the right of the T chart; replot first so its ticks are
    // computed.
    const QVector<double> ticks = view->DBChart->yAxis2->tickVector();
    const QVector<QString> labels = view->DBChart->yAxis2->tickVectorLabels();
    ASSERT_FALSE(ticks.isEmpty());
    for (int i = 0; i < ticks.size(); ++i) {
        // Ticks fall only on whole T values, whatever their labels say.
        EXPECT_EQ(ticks[i], std::round(ticks[i]));
        if (ticks[i] == 55) {
            // Labels on the percent-better axis may carry one decimal or none, as the two pinned
            // ticks show.
            EXPECT_EQ(labels[i], QStringLiteral("35,0"));
        }
        if (ticks[i] == 30) {
            EXPECT_EQ(labels[i], QStringLiteral("100"));
        }
    }
    view->DBChartX->replot();
    const QVector<double> xtTicks = view->DBChartX->yAxis2->tickVector();
    const QVector<QString> xtLabels = view->DBChartX->yAxis2->tickVectorLabels();
    // The XT chart's right axis labels its ticks in the same way; the tick at 50 reads "50,0".
    ASSERT_TRUE(xtTicks.contains(50));
    EXPECT_EQ(xtLabels[xtTicks.indexOf(50)], QStringLiteral("50,0"));

    EXPECT_TRUE(view->pReferencne->isVisibleTo(view.get()));
    exec(QStringLiteral("UPDATE T_NASTAVITVE SET PRIKAZUJREFERENCNE=0"));
    reloadSettings();
    // The strip's visibility is applied on a build, after the reloaded setting, not on the reload
    // itself.
    izbira->BuildAnalysis();
    EXPECT_FALSE(view->pReferencne->isVisibleTo(view.get()));
}

// Growing the window widens the chart's columns; the grid's columns follow,
// each test's "vr." and "T" under its chart column, XT ending with the XT chart.
TEST_F(AnalysisWindows, TheGridStaysUnderTheChartsColumnsAsTheWindowGrows)
{
    view->show();
    QTableView* grid = view->wwDBGrid1;
    // Converts a chart x coordinate to an x position in the grid's viewport by going through the
    // view's coordinates, so both widgets are measured on one scale.
    auto gridX = [&](QCustomPlot* chart, double coordinate) {
        const QPoint inChart(qRound(chart->xAxis->coordToPixel(coordinate)), 0);
        return grid->viewport()->mapFrom(view.get(), chart->mapTo(view.get(), inChart)).x();
    };
    auto columnRight = [&](int column) {
        return grid->columnViewportPosition(column) + grid->columnWidth(column);
    };
    int lastWidth = 0;
    for (const int width : {1400, 1900}) {
        SCOPED_TRACE(width);
        view->resize(width, 900);
        QApplication::processEvents();
        // Test k's two columns, 2k-1 and 2k, must be centred on chart x = k within 1.5 px.
        // Together they must span one chart unit, from k-0.5 to k+0.5, within 1 px. For test 1
        // these are columns 1 and 2.
        for (int test = 1; test <= 11; ++test) {
            const int left = grid->columnViewportPosition(2 * test - 1), right = columnRight(2 * test);
            EXPECT_NEAR((left + right) / 2.0, gridX(view->DBChart, test), 1.5) << test;
            EXPECT_NEAR(right - left, gridX(view->DBChart, test + 0.5) - gridX(view->DBChart, test - 0.5), 1)
                << test;
        }
        // The XT column has to end exactly at x = 1.5 of the XT chart, the right edge of its
        // single slot.
        EXPECT_EQ(columnRight(23), gridX(view->DBChartX, 1.5));
        // lastWidth starts at 0, so only the second width, 1900, really checks that columns grow.
        EXPECT_GT(grid->columnWidth(1), lastWidth);
        lastWidth = grid->columnWidth(1);
    }
}

TEST_F(AnalysisWindows, ChartSettingsSaveOnCloseAndRedrawAtOnce)
{
    // A new database fits the charts to the results.
    izbira->BuildAnalysis();
    // With auto-fit on, the axis top comes from the results and stays below the fixed 88.
    EXPECT_LT(view->analysis().chart.axisMax, 88.0);
    EXPECT_EQ(view->DBChart->yAxis->range().upper, view->analysis().chart.axisMax);
    uredi->show();
    EXPECT_TRUE(uredi->dbcPrilagodi->isChecked());
    uredi->dbcPrilagodi->setChecked(false);
    EXPECT_EQ(setting("PRILAGODIGRAF").toInt(), 1); // nothing stored before "Zapri"
    // The setting is posted on "Zapri", and the charts are redrawn at once with the fixed top of
    // 88.
    uredi->sbZapri->click();
    EXPECT_EQ(setting("PRILAGODIGRAF").toInt(), 0);
    EXPECT_FALSE(uredi->isVisible());
    EXPECT_EQ(view->analysis().chart.axisMax, 88.0);
    EXPECT_EQ(view->DBChart->yAxis->range().upper, 88.0);
}

TEST_F(AnalysisWindows, AnOldRtfNoteShowsAsTextAndIsKeptUntilEdited)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dobri rezultati\\par}");
    exec(QStringLiteral("UPDATE T_NASTAVITVE SET OPOMBE=:o"), {{":o", rtf}});
    reloadSettings();
    uredi->show();
    // The stored RTF note is shown as its plain text.
    EXPECT_EQ(uredi->wwDBRichEdit1->toPlainText(), QStringLiteral("Dobri rezultati"));
    uredi->sbZapri->click();
    // With no edit, closing writes nothing, so the original RTF string stays stored as it was.
    EXPECT_EQ(setting("OPOMBE").toString(), rtf); // closing without changes posts nothing

    // Replacing runEditor lets the test drive the rich-text dialog directly. It makes everything
    // bold and bulleted, and returning true accepts the edit.
    uredi->runEditor = [](RichTextEditorDialog& editor) {
        editor.editor->selectAll();
        editor.bold->click();
        editor.bullets->click();
        return true;
    };
    uredi->show();
    uredi->sbUredi->click();
    uredi->sbZapri->click();
    const QString stored = setting("OPOMBE").toString();
    // After an edit the note is stored as HTML rather than RTF. The text is kept, and bold may be
    // written as weight 700 or 600.
    EXPECT_FALSE(stored.startsWith(QStringLiteral("{\\rtf")));
    QTextDocument doc;
    doc.setHtml(stored);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Dobri rezultati"));
    EXPECT_TRUE(stored.contains(QStringLiteral("font-weight:700")) ||
                stored.contains(QStringLiteral("font-weight:600")));
    EXPECT_TRUE(stored.contains(QStringLiteral("<ul")));
}

TEST_F(AnalysisWindows, PrintAllHandsOverWithDirectPrintingAndKeepsTheWindowOnTop)
{
    // The print-all button is enabled only once a batch-print handler is set.
    EXPECT_FALSE(izbira->sbNAtisni->isEnabled());
    bool previewDuringRun = true;
    int rowDuringRun = -1;
    // The handler records the state seen during the batch: PreviewReport must be off and the
    // current pupil row must be the one being printed.
    izbira->setShowBatchPrint([&] {
        previewDuringRun = view->PreviewReport;
        rowDuringRun = izbira->currentPupilRow();
    });
    EXPECT_TRUE(izbira->sbNAtisni->isEnabled());
    izbira->fcImageBtn8->click();
    // Pupil 3 is chosen, yet the batch is expected to start at row 0.
    izbira->choosePupil(3);
    izbira->sbNAtisni->click();
    EXPECT_FALSE(previewDuringRun);
    EXPECT_EQ(rowDuringRun, 0);
    EXPECT_TRUE(view->PreviewReport);
    // After the batch, preview is switched back on and the selection window is set to stay on top.
    EXPECT_TRUE(izbira->cbOstani->isChecked());
}

// Renders the view for every kind with 1, 3, 8 and 12 years at two window
// sizes; the XT plot must stand level with the main plot and the legend must
// hold every year. With GIBOMER_SCREENSHOT_DIR set the pictures are saved.
TEST(AnalysisViewPictures, EveryKindAndYearCountReadsAtBothSizes)
{
    // A plain TestSchool without the fixture, so this test sets up and wires its own view.
    TestSchool school;
    fillGeneratedSchool(*school.dm, 2010, 12, 2, 6);
    school.exec(QStringLiteral("UPDATE T_NASTAVITVE SET NAZIV='OŠ Testna vas'"));
    school.dm->A_NASTAVITVE().close();
    school.dm->A_NASTAVITVE().open();
    TF_PREGLEDI view(*school.dm);
    auto* izbira = new TF_PREGLEDI_IZBIRA(*school.dm, view, QDate(2021, 5, 1));
    view.setSelectionWindow(izbira);
    const QString dir = qEnvironmentVariable("GIBOMER_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);

    // One generation and class of the generated school are searched, so the pupil kind has someone
    // to build.
    izbira->seGenU->setValue(2015);
    izbira->seRazredU->setValue(5);
    izbira->fcImageBtn8->click();
    ASSERT_NE(izbira->foundPupils(), nullptr);
    ASSERT_GT(izbira->foundPupils()->rowCount(), 0);

    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        view.screenWidth = [size] { return size.width(); };
        view.resize(size);
        view.show();
        QApplication::processEvents();
        for (int kind = 0; kind < 4; ++kind) {
            for (int years : {1, 3, 8, 12}) {
                // setChecked switches the kind without a click, and the ranges of every page are
                // then set to the same years.
                izbira->rgTip->button(kind)->setChecked(true);
                const int last = kind == 0 ? 2019 : 2021, first = last - years + 1; // the pupil left in 2019
                for (QSpinBox* from :
                     {izbira->seLEtoOdU, izbira->seLEtoODR, izbira->seLEtoOdG, izbira->seLEtoOdC})
                    from->setValue(first);
                for (QSpinBox* to :
                     {izbira->seLetoDoU, izbira->seLEtoDor, izbira->SeLetoDoG, izbira->seLEtoDoC})
                    to->setValue(last);
                // The generation and class pages get fixed values so that kinds 1 and 2 can build
                // with any year count.
                izbira->seGenG->setValue(2021);
                izbira->seRazredG->setValue(9);
                izbira->seRazredR->setValue(4);
                izbira->BuildAnalysis();
                QApplication::processEvents();
                const QString name = QStringLiteral("kind%1_%2y_%3").arg(kind).arg(years).arg(size.width());
                SCOPED_TRACE(name.toStdString());
                // The build's rows are the years that have data, and the legend must hold one item
                // for each of them.
                const int shown = view.analysis().A_PVRE.rowCount();
                EXPECT_GE(shown, 1);
                int legendItems = 0;
                // Only non-null legend items are counted.
                for (int i = 0; i < view.DBChart->legend->itemCount(); ++i)
                    legendItems += view.DBChart->legend->item(i) != nullptr;
                EXPECT_EQ(legendItems, shown);
                // The picture is grabbed on every pass, whether or not GIBOMER_SCREENSHOT_DIR asks
                // for it to be saved.
                const QImage picture = view.grab().toImage();
                // The top and bottom of the XT plot area must equal the main plot's, so the same T
                // lies on the same pixel row.
                EXPECT_EQ(view.DBChartX->axisRect()->rect().top(), view.DBChart->axisRect()->rect().top());
                EXPECT_EQ(view.DBChartX->axisRect()->rect().bottom(),
                          view.DBChart->axisRect()->rect().bottom());
                // The legend stays above the plot.
                EXPECT_LE(view.DBChart->legend->outerRect().bottom(), view.DBChart->axisRect()->rect().top());
                if (!dir.isEmpty())
                    picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
            }
        }
    }
}

TEST_F(AnalysisWindows, ShraniTabeloWritesTheTableAsShownWithWhatItRestsOn)
{
    // Setting every ATVT to 0 leaves heights without a norm, so the analysis has zero scores to
    // report.
    exec(QStringLiteral("UPDATE T_VREDNOST SET ATVT=0")); // no norm scored any height
    view->show();
    const AnalysisResult& analysis = view->analysis();
    const int rows = analysis.A_PVRE.rowCount();
    ASSERT_GT(rows, 0);
    ASSERT_GT(analysis.zeroScores, 0);

    // The save path has no extension; ".xlsx" is appended, and the confirmation quotes the path
    // with native separators.
    const QString path = folder.path() + QStringLiteral("/pregled");
    prompter.expectSaveFile(path);
    prompter.expectMessage(
        QStringLiteral("Tabela je shranjena v %1.xlsx.").arg(QDir::toNativeSeparators(path)));
    view->sbShrani->click();
    const std::vector<WorkbookSheet> sheets = readWorkbook(path + QStringLiteral(".xlsx"));
    // A second sheet is written only while the reference strip is shown.
    ASSERT_EQ(sheets.size(), analysis.chart.showReferences ? 2u : 1u);
    const WorkbookSheet& table = sheets[0];
    // Cells are 1-based: the title is in row 1, the headings in row 2, and grid row r in sheet row
    // r + 3. Each raw heading adds its unit in brackets.
    EXPECT_EQ(table.cell(1, 1), analysis.title);
    EXPECT_EQ(table.cell(2, 1), QStringLiteral("LETO_MERITVE"));
    EXPECT_EQ(table.cell(2, 4), QStringLiteral("ATT [0,1 kg]"));
    // Every cell as the grid shows it: numbers kept whole, shown with the grid's decimals.
    const QAbstractItemModel* grid = view->wwDBGrid1->model();
    ASSERT_EQ(grid->columnCount(), 24);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 24; ++c) {
            const QString shown = grid->index(r, c).data().toString();
            QString saved = table.cell(r + 3, c + 1);
            bool number = false;
            // Saved numbers are compared as values. The comma is read as a decimal point, then the
            // value is formatted with as many decimals as the grid shows, so 57.5 becomes "57,5".
            // Text cells are compared as they are.
            const double value = QString(saved).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
            if (number)
                saved = formatFixed(value, shown.contains(QLatin1Char(',')) ? 1 : 0);
            EXPECT_EQ(saved, shown) << "row " << r << ", column " << c;
        }
    }
    EXPECT_EQ(
        table.cell(rows + 4, 1),
        QStringLiteral("Rezultatov brez norme (T = 0, v tabeli \u2014), ki jih povprečja ne upoštevajo: %1.")
            .arg(analysis.zeroScores));
    if (analysis.chart.showReferences) {
        // The reference sheet starts with its title, then each raw reference heading with its
        // unit.
        EXPECT_TRUE(sheets[1].cell(1, 1).startsWith(QStringLiteral("Referenčne vrednosti")));
        EXPECT_EQ(sheets[1].cell(2, 1), QStringLiteral("ATV [mm]"));
    }
    EXPECT_TRUE(prompter.done());
}

// Printing from the analysis view and the batch print of every found pupil,
// with real charts, their picture files in baza and PDF output read back.
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Sql.h"
#include "support/TestData.h"
#include "ui/analysis/ReportPrinting.h"
#include "ui/analysis/UF_PREGLEDI.h"
#include "ui/analysis/UF_PREGLEDI_IZBIRA.h"
#include "ui/analysis/UF_PREGLEDI_IZTIS.h"
#include "ui/analysis/UF_UREDIGRAF.h"
#include "ui/core/ErrorDisplay.h"

#include "support/PdfText.h"
#include "support/ui/Screenshots.h"
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

template <typename Predicate> bool waitUntil(Predicate done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return done();
}

const QStringList Pupils = {QStringLiteral("AVSEC ANA"), QStringLiteral("BERGANT BOR"),
                            QStringLiteral("CERAR CIRIL"), QStringLiteral("DOLENC DANA"),
                            QStringLiteral("ERJAVEC EMA")};

class ReportPrinting : public ::testing::Test, protected TestSchool
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < Pupils.size(); ++i) {
            const QStringList name = Pupils[i].split(QLatin1Char(' '));
            // Inserted out of order: the batch follows the search's order.
            pupil({.id = 10 - i, .priimek = name[0], .ime = name[1]});
        }
        pupils = ResultTable::query(
            dm->db(), QStringLiteral("SELECT ID_UCENEC, IME, PRIIMEK FROM T_UCENEC ORDER BY PRIIMEK, IME"));

        mainChart.resize(800, 560);
        xtChart.resize(85, 560);
        mainChart.plotLayout()->insertRow(0);
        title = new QCPTextElement(&mainChart, QString(),
                                   QFont(QStringLiteral("Liberation Sans"), 10, QFont::Bold));
        mainChart.plotLayout()->addElement(0, 0, title);
        auto* bars = new QCPBars(mainChart.xAxis, mainChart.yAxis);
        bars->setData({1, 2, 3}, {55, 45, 60});

        printer = std::make_unique<AnalysisReportPrinter>(*dm);
        printer->mainChart = &mainChart;
        printer->xtChart = &xtChart;
        printer->printNotes = [] { return false; };
        printer->printerInstalled = [] { return false; };
        printer->analysisRows = [this] { return rows; };
    }

    // What the analysis build does, as far as the print sees it: the chart
    // title names the pupil of that row, the analysis rows hold the pupil's year.
    void buildPupilAnalysis(int row)
    {
        title->setText(QStringLiteral("Analiza %1 %2")
                           .arg(pupils.value(row, QStringLiteral("IME")).toString(),
                                pupils.value(row, QStringLiteral("PRIIMEK")).toString()));
        rows = ResultTable::query(dm->db(),
                                  QStringLiteral("SELECT 2020 AS LETO_MERITVE, :v AS ATV, 55.01 AS ATVT"),
                                  {{QStringLiteral(":v"), 150.01 + row}});
        mainChart.replot();
    }

    // The batch window over the found pupils.
    void attach(TF_PREGLEDI_IZTIS& window)
    {
        window.foundPupils = [this] { return &pupils; };
    }

    QString pdfPath(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }

    QCustomPlot mainChart;
    QCustomPlot xtChart;
    QCPTextElement* title = nullptr;
    std::unique_ptr<AnalysisReportPrinter> printer;
    ResultTable pupils; // the search's result, by surname
    ResultTable rows;   // the analysis on show
};

struct BatchRun
{
    TF_PREGLEDI_IZTIS& window;
    int builds = 0;
    bool finished() const { return builds > 0 && !window.isRunning(); }
};

} // namespace

// Without a printer the direct print asks for a PDF file; the chart pictures
// are written into baza anew at every print and carry the current charts.
TEST_F(ReportPrinting, DirectPrintWithoutPrinterWritesPicturesAndAPdf)
{
    buildPupilAnalysis(0);
    prompter.expectSaveFile(pdfPath(QStringLiteral("prvi"))); // the suffix is added
    printer->printAnalysis(false);
    const QString first = pdfPath(QStringLiteral("prvi.pdf"));
    ASSERT_EQ(pdfPageCount(first), 1);
    const QString text = pdfPageText(first, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Analiza ANA AVSEC"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2020 150 55,0")));
    EXPECT_EQ(pdfPageCount(xtChartPicture(folder.folders().data)), 1);
    EXPECT_TRUE(pdfPageText(mainChartPicture(folder.folders().data), 1)
                    .contains(QStringLiteral("Analiza ANA AVSEC")));

    buildPupilAnalysis(1);
    prompter.expectSaveFile(pdfPath(QStringLiteral("drugi.pdf")));
    printer->printAnalysis(false);
    EXPECT_TRUE(
        pdfPageText(pdfPath(QStringLiteral("drugi.pdf")), 1).contains(QStringLiteral("Analiza BOR BERGANT")));
    EXPECT_TRUE(pdfPageText(mainChartPicture(folder.folders().data), 1)
                    .contains(QStringLiteral("Analiza BOR BERGANT")));

    // Cancelling the file dialog prints nothing and is no error.
    prompter.expectSaveFile(QString());
    printer->printAnalysis(false);
    EXPECT_TRUE(prompter.done());
}

TEST_F(ReportPrinting, PreviewIsMaximisedAndFitsThePage)
{
    buildPupilAnalysis(0);
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* view = dialog->findChild<QPrintPreviewWidget*>();
        seen = true;
        EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::FitInView);
        EXPECT_EQ(view->pageCount(), 1);
        dialog->reject();
    });
    poll.start(20);
    printer->printAnalysis(true);
    EXPECT_TRUE(seen);
}

// Every found pupil in the search's order into one PDF asked for once; the
// window stays open on the last name; a second activation does not start a
// second loop, a new showing starts a new batch.
TEST_F(ReportPrinting, BatchPrintsEveryPupilOnceInOrder)
{
    TF_PREGLEDI_IZTIS window(*printer);
    attach(window);
    BatchRun run{window};
    window.buildAnalysis = [&](int row) {
        ++run.builds;
        window.FormActivate(); // a second activation while the loop runs
        buildPupilAnalysis(row);
    };
    prompter.expectSaveFile(pdfPath(QStringLiteral("vsi.pdf")));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return run.finished(); }));
    EXPECT_EQ(run.builds, 5);
    // The window stays open and says that it has finished.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isFinished());
    EXPECT_EQ(window.lCaption->text(), QStringLiteral("Tiskanje je končano. "));
    EXPECT_TRUE(window.lUcenec->text().startsWith(QStringLiteral("Natisnjenih poročil: 5.")));
    EXPECT_EQ(window.sbIzhod->text(), QStringLiteral("&Zapri"));
    EXPECT_FALSE(window.mPreskoceni->isVisible());
    const QString pdf = pdfPath(QStringLiteral("vsi.pdf"));
    ASSERT_EQ(pdfPageCount(pdf), 5);
    for (int i = 0; i < 5; ++i) {
        const QStringList name = Pupils[i].split(QLatin1Char(' '));
        EXPECT_TRUE(pdfPageText(pdf, i + 1).contains(QStringLiteral("Analiza %1 %2").arg(name[1], name[0])))
            << pdfPageText(pdf, i + 1).toStdString();
    }

    window.hide();
    run.builds = 0;
    prompter.expectSaveFile(pdfPath(QStringLiteral("znova.pdf")));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return run.finished(); }));
    EXPECT_EQ(run.builds, 5);
    EXPECT_EQ(pdfPageCount(pdfPath(QStringLiteral("znova.pdf"))), 5);
}

// A pupil measured in none of the chosen years, or only with empty results,
// gets no page; the window names them at the end.
TEST_F(ReportPrinting, PupilsWithoutResultsAreLeftOutAndNamed)
{
    TF_PREGLEDI_IZTIS window(*printer);
    attach(window);
    BatchRun run{window};
    window.buildAnalysis = [&](int row) {
        ++run.builds;
        buildPupilAnalysis(row);
        if (row == 1)
            rows = ResultTable();
        if (row == 3)
            rows = ResultTable::query(dm->db(), QStringLiteral("SELECT 2020 AS LETO_MERITVE, NULL AS ATV, "
                                                               "NULL AS ATVT, NULL AS XT"));
    };
    prompter.expectSaveFile(pdfPath(QStringLiteral("izpusceni.pdf")));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return run.finished(); }));
    EXPECT_EQ(run.builds, 5);
    const QString pdf = pdfPath(QStringLiteral("izpusceni.pdf"));
    ASSERT_EQ(pdfPageCount(pdf), 3);
    EXPECT_TRUE(pdfPageText(pdf, 2).contains(QStringLiteral("Analiza CIRIL CERAR")));
    EXPECT_EQ(window.leftOut(), (QStringList{QStringLiteral("BERGANT BOR"), QStringLiteral("DOLENC DANA")}));
    EXPECT_TRUE(window.isFinished());
    EXPECT_TRUE(window.lUcenec->text().startsWith(QStringLiteral("Natisnjenih poročil: 3.")));
    EXPECT_TRUE(window.lPreskoceni->text().contains(QStringLiteral("(2)")));
    EXPECT_TRUE(window.mPreskoceni->isVisible());
    EXPECT_EQ(window.mPreskoceni->toPlainText(), QStringLiteral("BERGANT BOR\nDOLENC DANA"));
    saveScreenshot(window, QStringLiteral("tiskanje-koncano"));

    // Closing and showing again starts afresh.
    window.sbIzhod->click();
    EXPECT_FALSE(window.isVisible());
    run.builds = 0;
    window.buildAnalysis = [&](int row) {
        ++run.builds;
        buildPupilAnalysis(row);
    };
    prompter.expectSaveFile(pdfPath(QStringLiteral("vsi.pdf")));
    window.show();
    EXPECT_FALSE(window.mPreskoceni->isVisible());
    ASSERT_TRUE(waitUntil([&] { return run.finished(); }));
    EXPECT_TRUE(window.leftOut().isEmpty());
    EXPECT_EQ(pdfPageCount(pdfPath(QStringLiteral("vsi.pdf"))), 5);
}

TEST_F(ReportPrinting, StopWhileTheSecondPrintsFinishesItAndClosesTheWindow)
{
    TF_PREGLEDI_IZTIS window(*printer);
    attach(window);
    BatchRun run{window};
    window.buildAnalysis = [&](int row) {
        if (++run.builds == 2) // the click arrives while the second pupil is on its way
            QMetaObject::invokeMethod(window.sbIzhod, &QPushButton::click, Qt::QueuedConnection);
        buildPupilAnalysis(row);
    };
    prompter.expectSaveFile(pdfPath(QStringLiteral("prekinjeno.pdf")));
    window.show();
    ASSERT_TRUE(waitUntil([&] { return run.finished(); }));
    EXPECT_EQ(run.builds, 2);
    EXPECT_FALSE(window.isVisible());
    const QString pdf = pdfPath(QStringLiteral("prekinjeno.pdf"));
    ASSERT_EQ(pdfPageCount(pdf), 2);
    EXPECT_TRUE(pdfPageText(pdf, 2).contains(QStringLiteral("Analiza BOR BERGANT")));
}

// An error in one pupil is shown once and ends the batch; the reports
// printed before it stay in a complete PDF and the window stays open.
TEST_F(ReportPrinting, AnErrorEndsTheBatchKeepingWhatWasPrinted)
{
    QStringList errors;
    ErrorDisplay::setSink([&](const QString& message, const QString&) { errors << message; });
    TF_PREGLEDI_IZTIS window(*printer);
    attach(window);
    BatchRun run{window};
    window.buildAnalysis = [&](int row) {
        if (++run.builds == 3)
            throw DbError(QStringLiteral("Poizvedba ni uspela."));
        buildPupilAnalysis(row);
    };
    prompter.expectSaveFile(pdfPath(QStringLiteral("napaka.pdf")));
    window.show();
    const bool finished = waitUntil([&] { return run.finished(); });
    ErrorDisplay::setSink([](const QString& message, const QString& details) {
        ADD_FAILURE() << "error display: " << message.toStdString() << " " << details.toStdString();
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Poizvedba ni uspela.")});
    EXPECT_EQ(run.builds, 3);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.lCaption->text(), QStringLiteral("Tiskanje je ustavila napaka. "));
    EXPECT_FALSE(window.isFinished());
    const QString pdf = pdfPath(QStringLiteral("napaka.pdf"));
    ASSERT_EQ(pdfPageCount(pdf), 2);
    EXPECT_TRUE(pdfPageText(pdf, 2).contains(QStringLiteral("Analiza BOR BERGANT")));
}

// Cancelling the one file dialog of the batch prints nothing and closes it.
TEST_F(ReportPrinting, BatchWithoutAFileNamePrintsNothing)
{
    TF_PREGLEDI_IZTIS window(*printer);
    attach(window);
    int builds = 0;
    window.buildAnalysis = [&](int) { ++builds; };
    prompter.expectSaveFile(QString());
    window.show();
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(prompter.done());
}

// "Natisni vse" through the analysis windows, wired as at start-up: every
// found pupil's own analysis, in the search's order, with the ticked notes;
// the view prints through its preview again afterwards.
TEST(ReportPrintingWindows, NatisniVsePrintsEachFoundPupilsAnalysis)
{
    TestSchool school;
    fillSmallSchool(*school.dm);
    school.exec(
        QStringLiteral("UPDATE T_NASTAVITVE SET NAZIV='OŠ Bistrica', OPOMBE='<p>Opomba za starše</p>'"));
    school.dm->A_NASTAVITVE().close();
    school.dm->A_NASTAVITVE().open();

    TF_PREGLEDI view(*school.dm);
    view.screenWidth = [] { return 1024; };
    view.resize(1024, 740);
    auto* izbira = new TF_PREGLEDI_IZBIRA(*school.dm, view, QDate(2021, 5, 1));
    auto* uredi = new TF_UREDIGRAF(*school.dm, &view);
    view.setSelectionWindow(izbira);
    view.setChartSettings(uredi);
    uredi->setSelectionWindow(izbira);

    AnalysisReportPrinter printer(*school.dm);
    printer.mainChart = view.DBChart;
    printer.xtChart = view.DBChartX;
    printer.printNotes = [&] { return uredi->cbOpombe->isChecked(); };
    printer.printerInstalled = [] { return false; };
    printer.analysisRows = [&] { return view.analysis().A_PVRE; };
    bool previewed = false;
    view.setPrintHandler([&] {
        previewed = view.PreviewReport;
        printer.printAnalysis(view.PreviewReport);
    });
    TF_PREGLEDI_IZTIS iztis(printer, izbira);
    QStringList built;
    iztis.foundPupils = [&] { return izbira->foundPupils(); };
    iztis.buildAnalysis = [&](int row) {
        izbira->choosePupil(row);
        izbira->BuildAnalysis();
        built << view.analysis().title;
    };
    int shown = 0;
    izbira->setShowBatchPrint([&] {
        ++shown;
        // The window stays open after the last pupil; the user closes it.
        QTimer::singleShot(0, &iztis, [&] {
            waitUntil([&] { return !built.isEmpty() && !iztis.isRunning(); });
            iztis.sbIzhod->click();
        });
        iztis.exec();
    });

    uredi->cbOpombe->setChecked(true);
    izbira->rgTip->button(0)->click();
    // Before a search there is nothing to print: a message, and no window.
    school.prompter.expectMessage(QStringLiteral("Ni najdenih učencev, zato ni česa natisniti. "
                                                 "Najprej poiščite učence s tipko „Najdi učenc-a\\e“."));
    izbira->sbNAtisniClick();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(school.prompter.done());
    izbira->seLEtoOdU->setValue(2019);
    izbira->seLetoDoU->setValue(2021);
    izbira->fcImageBtn8Click();
    ASSERT_EQ(izbira->foundPupils()->rowCount(), 5);
    izbira->choosePupil(4); // the batch starts from the first pupil all the same

    const QString pdf = school.folder.path() + QStringLiteral("/vsi.pdf");
    school.prompter.expectSaveFile(pdf);
    izbira->sbNAtisniClick();

    const QStringList expected = {
        QStringLiteral("EVA BREZ, 10.09.2011"), QStringLiteral("ANA KOŠIR, 04.03.2012"),
        QStringLiteral("DANA KRAJNC, 02.01.2012"), QStringLiteral("BOR NOVAK, 06.05.2012"),
        QStringLiteral("CENE ZUPAN, 08.07.2012")};
    ASSERT_EQ(built, expected);
    // EVA BREZ was measured in none of these years: she gets no page.
    EXPECT_EQ(iztis.leftOut(), QStringList{QStringLiteral("BREZ EVA")});
    ASSERT_EQ(pdfPageCount(pdf), 4);
    for (int i = 0; i < 4; ++i) {
        const QString text = pdfPageText(pdf, i + 1);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(expected[i + 1]));
        EXPECT_TRUE(text.contains(QStringLiteral("OŠ Bistrica")));
        EXPECT_TRUE(text.contains(QStringLiteral("Opomba za starše")));
    }
    // ANA KOŠIR's three years: 2019 with ATV 150 and T-scores 60 (+0,01).
    EXPECT_TRUE(pdfPageText(pdf, 1).contains(QStringLiteral("2019 150 60,0")));
    EXPECT_TRUE(pdfPageText(pdf, 1).contains(QStringLiteral("2021 160 62,0")));

    // Back in the view, "Natisni pregled" previews again.
    QTimer::singleShot(50, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    view.sbBrisiClick();
    EXPECT_TRUE(previewed);
}

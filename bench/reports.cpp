// Batch print of the pupil analyses of 500 found pupils, each with results in
// nine school years, into one PDF file, through the batch window, the
// analysis, the chart drawing and the report layout; prints pages per second
// and the file size. Arguments: [pupils] [copy of the PDF].
#include "analysis/AnalysisBuilder.h"
#include "analysis/AnalysisChart.h"
#include "analysis/PercentBetter.h"
#include "charts/AnalysisCharts.h"
#include "core/DataModule.h"
#include "core/Formats.h"
#include "core/Prompter.h"
#include "core/Sql.h"
#include "support/TestData.h"
#include "ui/analysis/ReportPrinting.h"
#include "ui/analysis/UF_PREGLEDI_IZTIS.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <qcustomplot.h>

using namespace gibomer;

namespace {

// Answers the one file dialog of the batch; nothing else is expected.
class BenchPrompter : public Prompter
{
public:
    explicit BenchPrompter(QString pdf) : m_pdf(std::move(pdf)) {}
    void message(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool confirm(const QString&) override { return false; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return m_pdf; }
    std::optional<int> choosePupil(const QList<PupilCandidate>&) override { return {}; }

private:
    QString m_pdf;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyProgramFormats();
    const int pupilCount = argc > 1 ? std::atoi(argv[1]) : 500;

    test::TestFolder folder;
    const QString pdf = folder.path() + QStringLiteral("/analize.pdf");
    BenchPrompter prompter(pdf);
    auto dm = folder.openDataModule(prompter);
    // A school whose pupils of the first grade of 2012 have results in all
    // nine years: every page carries full charts and a full table.
    const int classes = std::max(1, (pupilCount + 99) / 100);
    test::fillGeneratedSchool(*dm, 2012, 9, classes, (pupilCount + classes - 1) / classes);
    const ResultTable pupils = ResultTable::query(
        dm->db(),
        QStringLiteral("SELECT ID_UCENEC, IME, PRIIMEK, ROJSTVO, SPOL FROM T_UCENEC\n"
                       "WHERE ID_UCENEC IN (SELECT ID_UCENEC FROM T_VREDNOST GROUP BY ID_UCENEC "
                       "HAVING COUNT(*)=9)\nORDER BY PRIIMEK, IME LIMIT :n"),
        {{QStringLiteral(":n"), pupilCount}});
    AnalysisSelection selection = defaultSelection(QDate(2020, 5, 1));
    selection.kind = AnalysisKind::Pupil;
    selection.letoOdU = 2012;
    selection.letoDoU = 2020;

    QCustomPlot mainChart;
    QCustomPlot xtChart;
    mainChart.resize(920, 560);
    xtChart.resize(85, 560);
    setupAnalysisCharts(mainChart, xtChart);
    const EvaluationBands bands = readEvaluationBands(dm->A_VREDNOTENJE());

    AnalysisReportPrinter printer(*dm);
    printer.mainChart = &mainChart;
    printer.xtChart = &xtChart;
    printer.printNotes = [] { return false; };
    printer.printerInstalled = [] { return false; };
    ResultTable pvre;
    printer.analysisRows = [&] { return pvre; };

    TF_PREGLEDI_IZTIS window(printer);
    int built = 0;
    window.foundPupils = [&] { return &pupils; };
    window.buildAnalysis = [&](int row) {
        takeChosenPupil(selection, &pupils, row);
        const AnalysisResult result = BuildAnalysis(*dm, selection);
        pvre = result.A_PVRE;
        drawAnalysisCharts(mainChart, xtChart, result.chart, bands);
        ++built;
    };

    QElapsedTimer timer;
    timer.start();
    window.show();
    while (built == 0 || window.isRunning()) {
        QApplication::processEvents();
        QThread::usleep(200);
    }
    const double seconds = timer.elapsed() / 1000.0;

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    int pages = 0;
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            pages = line.mid(6).trimmed().toInt();
    const qint64 size = QFileInfo(pdf).size();
    std::printf("pupils %d, pages %d, %.1f s, %.1f pages/s, file %.1f KB, %.1f KB/page\n", built, pages,
                seconds, pages / seconds, size / 1024.0, pages ? size / 1024.0 / pages : 0.0);
    if (argc > 2) // keep the PDF for a look
        QFile::copy(pdf, QString::fromLocal8Bit(argv[2]));
    return built == pupilCount && pages == pupilCount ? 0 : 1;
}

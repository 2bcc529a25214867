// Times the four kinds of analysis (rows and chart model, without painting)
// on a generated school of about 30,000 and 300,000 results rows, and on
// 4,000,000 (a whole country's twenty school years of 200,000): the first
// analysis of a session (which reads the per-group sums), the next ones, one
// after a results row was changed, and the analysis statements alone.
#include "analysis/AnalysisBuilder.h"
#include "analysis/GroupAnalysis.h"
#include "core/Prompter.h"
#include "core/Sql.h"
#include "support/TestData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <ctime>

using namespace gibomer;

namespace {

class PrintingPrompter : public Prompter
{
public:
    void message(const QString& text) override { std::printf("message: %s\n", qPrintable(text)); }
    bool confirm(const QString&) override { return false; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<int> choosePupil(const QList<PupilCandidate>&) override { return {}; }
};

// The best of a few runs: wall-clock and processor time in milliseconds (on a
// shared machine the processor time is the steadier figure).
struct Timing
{
    double wall = 1e18, cpu = 1e18;
};

Timing timeMs(const std::function<void()>& work, int repeats = 5)
{
    Timing best;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpu = std::clock();
        work();
        best.cpu = std::min(best.cpu, double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC);
        best.wall = std::min(best.wall, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void run(int classes, int pupils, int repeats = 5)
{
    test::TestFolder folder;
    PrintingPrompter prompter;
    auto dm = folder.openDataModule(prompter);
    const int first = 2002, years = 20, last = first + years - 1;
    QElapsedTimer fill;
    fill.start();
    const int rows = test::fillGeneratedSchool(*dm, first, years, classes, pupils);
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray loadText = load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray();
    std::printf("\n%d results rows (generated in %.0f ms), load average %s\n", rows,
                fill.nsecsElapsed() / 1e6, loadText.constData());

    AnalysisSelection s = defaultSelection(QDate(last, 5, 1));
    s.letoOdU = s.letoOdR = s.letoOdG = s.letoOdC = first;
    s.letoDoU = s.letoDoR = s.letoDoG = s.letoDoC = last;

    AnalysisSelection pupil = s;
    pupil.kind = AnalysisKind::Pupil;
    pupil.priimekU = QStringLiteral("PRIIMEK%1").arg(classes * pupils * 12 + 3);
    ResultTable found;
    const Timing search = timeMs([&] { found = FindPupils(*dm, pupil).A_PUCENCI; }, repeats);
    takeChosenPupil(pupil, &found, 0);

    AnalysisSelection grade = s;
    grade.kind = AnalysisKind::ClassGrade;
    grade.razredR = 5;
    grade.oddelekR = QStringLiteral("A");

    AnalysisSelection generation = s;
    generation.kind = AnalysisKind::Generation;
    generation.genG = last;
    generation.razredG = 9;
    generation.letoOdG = last - 8;

    AnalysisSelection school = s;
    school.kind = AnalysisKind::WholeSchool;

    std::printf("  %-34s %9s %9s\n", "", "wall", "cpu");
    auto print = [](const char* what, const Timing& t, const QString& more = {}) {
        std::printf("  %-34s %6.1f ms %6.1f ms  %s\n", what, t.wall, t.cpu, qPrintable(more));
    };
    print("pupil search (surname)", search);
    // The first analysis of a session reads the sums of every group.
    const Timing sums = timeMs(
        [&] {
            dm->resultSums().clear();
            BuildAnalysis(*dm, school);
        },
        repeats);
    print("first analysis (reads the sums)", sums,
          QStringLiteral("%1 rows summed").arg(dm->resultSums().rowCount()));
    // Read ahead in the background (as the program does at start): the first
    // analysis after the read has ended only takes it over.
    Timing ahead, taken;
    for (int i = 0; i < repeats; ++i) {
        dm->resultSums().clear();
        const Timing a = timeMs(
            [&] {
                dm->resultSums().readInBackground();
                while (!dm->resultSums().backgroundFinished())
                    QThread::msleep(1);
            },
            1);
        const Timing b = timeMs([&] { BuildAnalysis(*dm, school); }, 1);
        ahead = {std::min(ahead.wall, a.wall), std::min(ahead.cpu, a.cpu)};
        taken = {std::min(taken.wall, b.wall), std::min(taken.cpu, b.cpu)};
    }
    print("reading the sums in the background", ahead);
    print("first analysis after that", taken,
          QStringLiteral("%1 taken over").arg(dm->resultSums().backgroundReads()));
    const std::pair<const char*, AnalysisSelection*> kinds[] = {{"pupil", &pupil},
                                                                {"grade 5, class A", &grade},
                                                                {"generation (9 years)", &generation},
                                                                {"whole school (20 years)", &school}};
    for (const auto& [name, selection] : kinds) {
        int series = 0;
        QString statement;
        const Timing t = timeMs(
            [&] {
                const AnalysisResult result = BuildAnalysis(*dm, *selection);
                series = int(result.chart.series.size());
                statement = result.statement;
            },
            repeats);
        print(name, t, QStringLiteral("(%1 years)").arg(series));
        if (qEnvironmentVariableIsSet("GIBOMER_BENCH_SQL"))
            std::printf("%s\n", qPrintable(statement));
    }
    // A teacher corrects one result; the next analysis reads that group again.
    const Timing afterWrite = timeMs(
        [&] {
            execSql(dm->db(), QStringLiteral("UPDATE T_VREDNOST SET SDMT=SDMT+1 WHERE ID_VREDNOST=1"));
            BuildAnalysis(*dm, school);
        },
        repeats);
    print("whole school after one change", afterWrite);
    for (const auto& [name, selection] : kinds) {
        if (selection->kind == AnalysisKind::Pupil)
            continue;
        const AnalysisResult conditions = analysisConditions(prompter, *selection);
        const Timing t = timeMs([&] { rowsFromStatements(*dm, selection->kind, conditions.where); },
                                rows > 1000000 ? 1 : repeats);
        print(qPrintable(QStringLiteral("%1, statements").arg(QLatin1String(name))), t);
    }
    // A copy of the database to study the statements with the sqlite3 tool.
    const QString keep = qEnvironmentVariable("GIBOMER_BENCH_KEEP");
    if (!keep.isEmpty())
        QFile::copy(folder.folders().data.databaseFile(),
                    keep + QString::number(rows) + QStringLiteral(".db"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    run(6, 28);  // 20 years x 9 grades x 6 classes x 28 pupils = 30,240 rows
    run(20, 84); // 302,400 rows
    // 20 x 9 x 100 x 222 = 3,996,000 rows; slow to generate, so timed once each
    if (!qEnvironmentVariableIsSet("GIBOMER_BENCH_SMALL"))
        run(100, 222, 1);
    return 0;
}

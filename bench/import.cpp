// Benchmark of the import engine: 100,000 staged records (twenty school years
// of a large school, pupils coming back year after year) imported into an
// empty database, beside two baselines of as many plain prepared inserts of
// results rows in one transaction: through Qt SQL and through the SQLite C API.
#include "core/DataModule.h"
#include "core/Database.h"
#include "core/Formats.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Sql.h"
#include "exchange/ImportEngine.h"
#include "exchange/ResultsString.h"
#include "support/TestData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sqlite3.h>

using namespace gibomer;

namespace {

// Nothing is asked in an import into an empty database; anything asked is counted.
class QuietPrompter : public Prompter
{
public:
    int asked = 0;
    void message(const QString& text) override
    {
        ++asked;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool confirm(const QString&) override { return ++asked, false; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override
    {
        return ++asked, std::nullopt;
    }
    QStringList openFiles(const QString&, const QString&, const QString&) override
    {
        return ++asked, QStringList();
    }
    QString openFile(const QString&, const QString&, const QString&) override { return ++asked, QString(); }
    QString saveFile(const QString&, const QString&, const QString&) override { return ++asked, QString(); }
    std::optional<int> choosePupil(const QList<PupilCandidate>&) override { return ++asked, std::nullopt; }
};

constexpr int Years = 20;
constexpr int FirstYear = 2000;
constexpr int PerYear = 5000;
constexpr int ClassesPerGrade = 20;

struct Generated
{
    QString priimek, ime, oddelek, meritve;
    int razred, spol;
    double rojstvo;
};

// One school year: nine grades of twenty classes; a pupil keeps the name and
// birth date that the cohort number gives, so the next year finds them again.
std::vector<Generated> yearRecords(int year, std::mt19937& random)
{
    std::vector<Generated> out;
    out.reserve(PerYear);
    std::uniform_int_distribution<int> value(20, 80);
    const int perGrade = PerYear / 9 + 1;
    for (int i = 0; i < PerYear; ++i) {
        const int grade = 1 + i / perGrade;
        const int seat = i % perGrade;
        const int cohort = year - grade; // pupils who started in the same year
        Generated g;
        g.razred = grade;
        g.oddelek = QString(QChar(u'A' + seat % ClassesPerGrade));
        g.spol = seat % 2;
        g.priimek = QStringLiteral("Košir%1").arg(cohort * 1000 + seat);
        g.ime = g.spol ? QStringLiteral("Špela") : QStringLiteral("Žan");
        g.rojstvo = serialFromDate(QDate(cohort - 6, 1 + seat % 12, 1 + seat % 28));
        QStringList cells;
        for (int t = 1; t <= TestCount; ++t)
            cells << QString::number(value(random));
        g.meritve =
            PackResultsFromCells(cells) + QString::number(year % 100).rightJustified(2, QLatin1Char('0'));
        out.push_back(g);
    }
    // the class runs: grade, then class
    std::stable_sort(out.begin(), out.end(), [](const Generated& a, const Generated& b) {
        return std::tie(a.razred, a.oddelek) < std::tie(b.razred, b.oddelek);
    });
    return out;
}

void stage(StagingTable& table, const std::vector<Generated>& records, int year)
{
    table.clear();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        StagedRecord& r = table.insert();
        r.setSola(1234);
        r.setLeto(year);
        r.setVrsta(9);
        r.setRazred(it->razred);
        r.setOddelek(it->oddelek);
        r.setPriimek(it->priimek);
        r.setIme(it->ime);
        r.setRojstvo(it->rojstvo);
        r.setSpol(it->spol);
        r.setMeritve(it->meritve);
    }
}

// The machine is shared with other builds: the CPU time and the load say how
// far the wall time can be trusted.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

const char* const InsertResultSql =
    "INSERT INTO T_VREDNOST "
    "(ID_UCENEC,ID_MERITEV,ATV,ATVT,ATT,ATTT,AKG,AKGT,DPR,DPRT,SDM,SDMT,PON,PONT,DT,"
    "DTT,PRE,PRET,VZG,VZGT,T60,T60T,T600,T600T,XT,VNOS) VALUES "
    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)";

// The values of baseline row i, column c (0 pupil, 1 class, 2..23 results, 24 XT).
double baselineValue(int i, int c)
{
    if (c == 0)
        return i + 1;
    if (c == 1)
        return i / 28 + 1;
    return c == 24 ? 50.25 : double(40 + (i + c) % 20);
}

// Seconds of wall and processor time.
struct Took
{
    double wall = 0, cpu = 0;
};

// Plain prepared inserts through Qt SQL, in one transaction.
Took qtBaseline(int rows)
{
    test::TestFolder folder;
    QuietPrompter prompter;
    auto dm = folder.openDataModule(prompter);
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = processCpuSeconds();
    {
        Transaction transaction(dm->db());
        QSqlQuery insert(dm->db());
        insert.prepare(QString::fromLatin1(InsertResultSql));
        for (int i = 0; i < rows; ++i) {
            insert.bindValue(0, i + 1);
            insert.bindValue(1, i / 28 + 1);
            for (int c = 2; c <= 24; ++c)
                insert.bindValue(c, baselineValue(i, c));
            execPrepared(insert);
        }
        transaction.commit();
    }
    return {timer.nsecsElapsed() / 1e9, processCpuSeconds() - cpuBefore};
}

// The same rows through the SQLite C API on the program's connection:
// one statement prepared once, stepped and reset per row, one transaction.
Took cBaseline(int rows)
{
    test::TestFolder folder;
    QuietPrompter prompter;
    auto dm = folder.openDataModule(prompter);
    sqlite3* db = sqliteHandle(dm->db());
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = processCpuSeconds();
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, InsertResultSql, -1, &insert, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < rows; ++i) {
        sqlite3_bind_int(insert, 1, i + 1);
        sqlite3_bind_int(insert, 2, i / 28 + 1);
        for (int c = 2; c <= 24; ++c)
            sqlite3_bind_double(insert, c + 1, baselineValue(i, c));
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        std::fprintf(stderr, "C API baseline failed: %s\n", sqlite3_errmsg(db));
        return {};
    }
    return {timer.nsecsElapsed() / 1e9, processCpuSeconds() - cpuBefore};
}

// The engine's twenty yearly runs into an empty database, sharing one
// session as the members of an archive do.
struct EngineRun
{
    Took took;
    int written = 0, reused = 0, added = 0, skipped = 0, asked = 0;
};

EngineRun engineRun()
{
    test::TestFolder folder(test::TestFolder::Norms::Default);
    QuietPrompter prompter;
    auto dm = folder.openDataModule(prompter);
    NoProgress progress;
    std::mt19937 random(42);
    EngineRun run;
    ImportSession session;
    for (int y = 0; y < Years; ++y) {
        const int year = FirstYear + y;
        stage(dm->RxMMeritve(), yearRecords(year, random), year);
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = processCpuSeconds();
        const ImportSummary summary =
            ImportStagedRecords(*dm, progress, QString(), ReplaceScope::SchoolYears, &session);
        run.took.wall += timer.nsecsElapsed() / 1e9;
        run.took.cpu += processCpuSeconds() - cpuBefore;
        run.written += summary.resultsWritten;
        run.reused += summary.pupilsReused;
        run.added += summary.pupilsAdded;
        run.skipped += summary.recordsSkipped();
    }
    run.asked = prompter.asked;
    return run;
}

// Other programs on the machine only ever add time: of several rounds the
// fastest is the nearest to what the code itself costs. `bench-import N`
// runs N rounds (1 under a profiler).
constexpr int DefaultRounds = 3;

Took fastest(const Took& a, const Took& b)
{
    return b.wall > 0 && (a.wall == 0 || b.wall < a.wall) ? b : a;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    applyProgramFormats();
    if (!QFileInfo::exists(test::shippedPath(QStringLiteral("baza/Tnorme.dat")))) {
        std::fprintf(stderr, "build the program folder first (baza/Tnorme.dat is missing)\n");
        return 1;
    }

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRounds;
    const int records = Years * PerYear;
    EngineRun engine;
    Took qt, c;
    // The rounds alternate, so a spell of load falls on all three alike.
    for (int round = 0; round < rounds; ++round) {
        const EngineRun run = engineRun();
        if (round == 0 || run.took.wall < engine.took.wall)
            engine = run;
        qt = fastest(qt, qtBaseline(records));
        c = fastest(c, cBaseline(records));
    }

    std::printf("fastest of %d rounds each\n", rounds);
    std::printf(
        "import engine:     %d records in %.2f s (CPU %.2f s) = %.0f records/s (%d results rows, %d pupils "
        "added, %d found again, %d skipped, %d questions)\n",
        records, engine.took.wall, engine.took.cpu, records / engine.took.wall, engine.written, engine.added,
        engine.reused, engine.skipped, engine.asked);
    std::printf(
        "Qt SQL baseline:   %d prepared inserts into T_VREDNOST in one transaction in %.2f s (CPU %.2f s) = "
        "%.0f rows/s\n",
        records, qt.wall, qt.cpu, records / qt.wall);
    std::printf(
        "SQLite C baseline: %d prepared inserts into T_VREDNOST in one transaction in %.2f s (CPU %.2f s) = "
        "%.0f rows/s\n",
        records, c.wall, c.cpu, records / c.wall);
    std::printf("engine time / C API time: %.2f (CPU time: %.2f); engine / Qt SQL: %.2f\n",
                engine.took.wall / c.wall, engine.took.cpu / c.cpu, engine.took.wall / qt.wall);
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readAll().constData());
    return engine.written == records && engine.asked == 0 && c.wall > 0 ? 0 : 1;
}

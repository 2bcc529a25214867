// End-to-end benchmark of `gibomer-cli import-archive`: an encrypted archive of
// 100,000 records in twenty yearly members (a large school, pupils coming back
// year after year) and one of 220,000 records of one school year (many
// schools), each imported into an empty data folder. Prints the wall time of
// the whole command, its rate and its peak memory.
#include "core/TestTables.h"
#include "exchange/Windows1250.h"
#include "support/TestData.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

const QByteArray Password = "telovadba";

// One exchange line: a pupil keeps the name and birth date that the school,
// the year of starting school and the seat give, so later years find them again.
QByteArray line(int school, int year, int grade, int seat, std::mt19937& random)
{
    const int cohort = year - grade;
    const int sex = seat % 2;
    const QDate born(cohort - 6, 1 + seat % 12, 1 + seat % 28);
    const char oddelek = char('A' + seat % 8);
    const QString name = QStringLiteral("Košir%1 %2")
                             .arg(qint64(school) * 100000 + (cohort % 100) * 1000 + seat)
                             .arg(sex ? QStringLiteral("Špela") : QStringLiteral("Žan"));
    // Values a pupil of that grade would have (within about 8 % of a middle
    // value that moves from the first grade to the ninth), so the import's
    // range checks find what they find in real files: little.
    static constexpr std::array<std::pair<double, double>, TestCount + 1> FirstAndNinth = {{{0, 0},
                                                                                            {1240, 1690},
                                                                                            {260, 590},
                                                                                            {12, 12},
                                                                                            {22, 38},
                                                                                            {115, 200},
                                                                                            {210, 110},
                                                                                            {25, 45},
                                                                                            {40, 45},
                                                                                            {15, 35},
                                                                                            {123, 85},
                                                                                            {170, 130}}};
    std::uniform_real_distribution<double> spread(0.92, 1.08);
    QByteArray results;
    for (int t = 1; t <= TestCount; ++t) {
        const auto [first, ninth] = FirstAndNinth[t];
        const double middle = first + (ninth - first) * (grade - 1) / 8.0;
        results += QByteArray::number(qRound(middle * spread(random))).rightJustified(TestWidths[t], ' ');
    }
    const QByteArray emso = QByteArray::number(born.day()).rightJustified(2, '0') +
                            QByteArray::number(born.month()).rightJustified(2, '0') +
                            QByteArray::number(born.year() % 1000).rightJustified(3, '0') + "50" +
                            (sex ? "5" : "0");
    return "0" + QByteArray::number(school).rightJustified(4, '0') + "9" + QByteArray::number(grade) +
           oddelek + emso + "123" + toWindows1250(name).leftJustified(20, ' ', true) + results +
           QByteArray::number(year % 100).rightJustified(2, '0') + "\r\n";
}

// A school year of `schools` schools with `perSchool` pupils each, in the
// order of a register: school, grade, class.
QByteArray yearFile(int firstSchool, int schools, int perSchool, int year, std::mt19937& random)
{
    QByteArray out;
    const int perGrade = perSchool / 9;
    for (int s = 0; s < schools; ++s) {
        for (int grade = 1; grade <= 9; ++grade) {
            for (int c = 0; c < 8; ++c) {
                for (int seat = c; seat < perGrade; seat += 8)
                    out += line(firstSchool + s, year, grade, seat, random);
            }
        }
    }
    return out;
}

// Writes the archive: the school file and one member per year. Returns the record count.
int writeArchive(const QString& path, int firstYear, int years, int schools, int perSchool)
{
    std::mt19937 random(42);
    QList<ArchiveMember> members{
        {QStringLiteral("sola.txt"),
         toWindows1250(QStringLiteral("1000\r\nOŠ Merilna\r\nŠolska 1\r\n1000\r\nLjubljana\r\n"))}};
    int records = 0;
    for (int y = 0; y < years; ++y) {
        const int year = firstYear + y;
        const QByteArray content = yearFile(1000, schools, perSchool, year, random);
        records += int(content.count('\n'));
        members.append({QStringLiteral("S1000%1").arg(year % 100, 2, 10, QLatin1Char('0')), content});
    }
    // AES-256 members, as the archives schools receive
    const QString made = makeArchive(ArchiveTool::SevenZip, QFileInfo(path).absolutePath(), members,
                                     QString::fromLatin1(Password));
    QFile::remove(path);
    if (made.isEmpty() || !QFile::rename(made, path))
        return -1;
    return records;
}

double cpuSecondsOfChildren()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The machine is shared: the load beside each figure tells how far to trust it.
QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0) : QByteArray("?");
}

// Runs the import into an empty data folder; prints its time and peak memory.
bool importArchive(const char* what, const QString& archive, int records)
{
    QTemporaryDir data;
    QProcess cli;
    cli.setStandardErrorFile(QProcess::nullDevice());
    const QByteArray load = loadAverage();
    const double cpuBefore = cpuSecondsOfChildren();
    QElapsedTimer timer;
    timer.start();
    cli.start(test::binPath(QStringLiteral("gibomer-cli")),
              {QStringLiteral("--data"), data.path(), QStringLiteral("import-archive"), archive,
               QStringLiteral("--password"), QString::fromLatin1(Password)});
    cli.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSecondsOfChildren() - cpuBefore;
    const QByteArray out = cli.readAllStandardOutput();
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage); // the largest child so far: the imports run one after another
    const bool ok = cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
    std::printf("%s: %d records in %.2f s (CPU %.2f s) = %.0f records/s; load %s; peak memory of the largest "
                "import so far %ld MB%s\n",
                what, records, seconds, cpu, records / seconds, load.constData(), usage.ru_maxrss / 1024,
                ok ? "" : " (FAILED)");
    const qsizetype total = out.lastIndexOf("Skupaj:");
    if (!ok || total < 0)
        std::printf("%s\n", out.constData());
    else
        std::printf("  %s", out.mid(total).constData());
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!QFile::exists(test::binPath(QStringLiteral("gibomer-cli")))) {
        std::fprintf(stderr, "build gibomer-cli first\n");
        return 1;
    }
    // `bench-archive FOLDER` writes the archives there and keeps them, to be
    // imported again by hand (under perf or /usr/bin/time -v).
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const QString years20 = dir + QStringLiteral("/20-let.zip");
    const QString year1 = dir + QStringLiteral("/1-leto.zip");
    // twenty years of one school of 5,000 pupils; one year of 200 schools of 1,100
    const int records20 = writeArchive(years20, 2005, 20, 1, 5000);
    const int records1 = writeArchive(year1, 2024, 1, 200, 1100);
    if (records20 < 0 || records1 < 0) {
        std::fprintf(stderr, "cannot write the archives\n");
        return 1;
    }
    bool ok = importArchive("20 yearly members", years20, records20);
    ok = importArchive("one school year   ", year1, records1) && ok;
    return ok ? 0 : 1;
}

// gibomer-cli run as a user runs it: as a process on a temporary program
// folder, with the database and the written files checked afterwards.
#include "core/Backup.h"
#include "core/DataModule.h"
#include "core/ImportLock.h"
#include "core/Password.h"
#include "core/Sql.h"
#include "exchange/Workbook.h"
#include "scoring/NormModel.h"
#include "scoring/NormTable.h"
#include "support/PdfText.h"
#include "support/TestData.h"
#include "support/ZipBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// The version a database reaches: the number of the last shipped upgrade script.
QString currentVersionLine()
{
    // Lists the upgrade scripts named D plus four characters plus .txt, sorted by name. The fixed
    // width means name order is number order. mid(1, 4) takes the four characters after the D, so
    // a last script D0042.txt gives "VERZIJA: 42". With no script the line reads "VERZIJA: 0".
    const QStringList scripts = QDir(sourcePath(QStringLiteral("baza")))
                                    .entryList({QStringLiteral("D????.txt")}, QDir::Files, QDir::Name);
    return QStringLiteral("VERZIJA: %1").arg(scripts.isEmpty() ? 0 : scripts.last().mid(1, 4).toInt());
}

// The archive password that importDemo passes. The second archive built in
// OneImportAtATimeOnAFolder is encrypted with it as well, so both imports run with the same
// --password.
const QString DemoPassword = QStringLiteral("telovadba");

// One finished run of the command-line program. code stays -1 when the run timed out or did not
// end normally, so it can never pass for a real exit code of 0, 1 or 2.
struct CliRun
{
    int code = -1;
    QString out;
    QString err;
};

// Lets gtest messages print a whole run, with exit code, standard output and standard error, after
// `<< run`. A failed expectation then shows everything the program said.
std::ostream& operator<<(std::ostream& os, const CliRun& run)
{
    return os << "exit " << run.code << "\nstdout:\n"
              << run.out.toStdString() << "\nstderr:\n"
              << run.err.toStdString();
}

// Runs the program to its end and collects its output; input goes to its standard input.
CliRun cli(const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    process.start(binPath(QStringLiteral("gibomer-cli")), args);
    // Writes input before waiting, then closes the channel. A command that reads standard input,
    // such as --password-start -, then sees end of input instead of waiting for more.
    process.write(input);
    process.closeWriteChannel();
    CliRun run;
    // Waits at most 600000 ms, which is ten minutes. On a timeout the run comes back with code -1
    // and empty output.
    if (!process.waitForFinished(600000))
        return run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Text of the whole document, not of one page as pdfPageText gives. -raw keeps the order of the
// content stream, and "-" sends the text to standard output. simplified() folds line breaks and
// runs of spaces into single spaces, so an expected string such as a table row matches even when
// it is split over lines.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Every test gets a fresh program folder, scored with the shipped default norms. Nothing carries
// over between tests.
class Cli : public ::testing::Test
{
protected:
    // Takes the arguments by value so it can append to them and return them. Every command is
    // pointed at this test's data folder through --data.
    QStringList inFolder(QStringList args) const
    {
        return args << QStringLiteral("--data") << folder.dataPath();
    }
    // Imports the demo archive with the demo password. flags such as --keep, --replace or --match
    // go after the password.
    CliRun importDemo(const QStringList& flags = {}) const
    {
        return cli(inFolder(QStringList{QStringLiteral("import-archive"),
                                        sourcePath(QStringLiteral("demo/demo-sola.zip")),
                                        QStringLiteral("--password"), DemoPassword} +
                            flags));
    }
    // A path in the folder's root, not in the data folder, where tests put the files that commands
    // write.
    QString file(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }

    // Reads from the database between runs; closed again before the next run.
    QVariant query(const QString& sql) const
    {
        ScriptedPrompter prompter;
        const auto dm = folder.openDataModule(prompter);
        return scalar(dm->db(), sql);
    }
    // Each row becomes its fields joined with '|', so whole result sets compare as string lists
    // and split back with '|'. A NULL field turns into an empty string.
    QStringList rows(const QString& sql) const
    {
        ScriptedPrompter prompter;
        const auto dm = folder.openDataModule(prompter);
        // The data module is opened for this call only. As in query, the database is closed again
        // before the next program run.
        QSqlQuery q = execSql(dm->db(), sql);
        QStringList result;
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            result << fields.join(QLatin1Char('|'));
        }
        return result;
    }

    // Default norms: the info test expects the shipped Tnorme.dat, named as the default,
    // unofficial norms.
    TestFolder folder{TestFolder::Norms::Default};
};

// The raw results of a year, by pupil and class, independent of identifiers.
const QString RawResults2024 = QStringLiteral(
    "SELECT u.PRIIMEK,u.IME,u.ROJSTVO,u.SPOL,m.RAZRED,m.ODDELEK,v.ATV,v.ATT,v.AKG,v.DPR,v.SDM,v.PON,v.DT,"
    "v.PRE,v.VZG,v.T60,v.T600,v.XT FROM T_VREDNOST v JOIN T_UCENEC u ON u.ID_UCENEC=v.ID_UCENEC "
    "JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV WHERE m.LETO_MERITVE=2024 ORDER BY 1,2,3,5,6");

} // namespace

// Imported into an empty database, then again keeping the years there, then
// replacing them: the second run changes nothing, the third finds every pupil
// again, makes the backups and leaves the same results.
TEST_F(Cli, DemoArchiveImportedKeptAndReplaced)
{
    // With --keep on an empty database nothing is already there to keep. All six files of the
    // archive are imported.
    const CliRun first = importDemo({QStringLiteral("--keep")});
    ASSERT_EQ(first.code, 0) << first;
    EXPECT_TRUE(first.out.contains(QStringLiteral("Arhiv ")) &&
                first.out.contains(QStringLiteral("šola OŠ Lipa pod Goro")))
        << first;
    EXPECT_TRUE(first.out.contains(QStringLiteral("Skupaj: uvoženih datotek 6"))) << first;
    EXPECT_TRUE(first.out.contains(QStringLiteral("izpuščenih zapisov 0"))) << first;
    // The counts after the first import are the baseline. The later runs must leave the same
    // number of results and pupils.
    const int results = query(QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt();
    const int pupils = query(QStringLiteral("SELECT COUNT(*) FROM T_UCENEC")).toInt();
    // The highest class ID so far. The kept run must not go past it, and the replaced run's
    // classes must all start after it.
    const int lastClass = query(QStringLiteral("SELECT MAX(ID_MERITEV) FROM T_MERITEV")).toInt();
    EXPECT_TRUE(first.out.contains(QStringLiteral("zapisanih vrstic rezultatov %1,").arg(results))) << first;
    EXPECT_TRUE(first.out.contains(QStringLiteral("dodanih učencev %1,").arg(pupils))) << first;
    // The demo school's class rows total 108.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM T_MERITEV WHERE ID_SOLA=4321")).toInt(), 6 * 9 * 2);
    // Compared by names, dates and values rather than by IDs. Replacing a year writes the same
    // results again under new class IDs.
    const QStringList before = rows(RawResults2024);
    ASSERT_FALSE(before.isEmpty());

    const CliRun kept = importDemo({QStringLiteral("--keep")});
    ASSERT_EQ(kept.code, 0) << kept;
    // Every year is kept and reported, not only the first.
    EXPECT_EQ(kept.out.count(QStringLiteral("ni uvožena: leto je že v bazi in je ostalo nespremenjeno")), 6)
        << kept;
    EXPECT_TRUE(kept.out.contains(QStringLiteral("Skupaj: uvoženih datotek 0"))) << kept;
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt(), results);
    EXPECT_EQ(query(QStringLiteral("SELECT MAX(ID_MERITEV) FROM T_MERITEV")).toInt(), lastClass);

    // --replace deletes each year's earlier data before importing it again.
    const CliRun replaced = importDemo({QStringLiteral("--replace")});
    ASSERT_EQ(replaced.code, 0) << replaced;
    EXPECT_EQ(replaced.out.count(QStringLiteral("prejšnji podatki leta so bili zbrisani")), 6) << replaced;
    // The number of pupils found equals the number of result rows, and none are added. Each record
    // is matched to a pupil already in the database.
    EXPECT_TRUE(replaced.out.contains(QStringLiteral("dodanih učencev 0, najdenih učencev %1").arg(results)))
        << replaced;
    // One copy of the database before the first replaced year serves them all.
    const QStringList copies = QDir(folder.baza()).entryList({QStringLiteral("gmr-kopija-*.mdb")});
    // Exactly one backup copy, made before the first replaced year.
    ASSERT_EQ(copies.size(), 1);
    // The printed path uses native separators, so it is built the same way here.
    EXPECT_TRUE(replaced.out.contains(QStringLiteral("Varnostna kopija baze pred zamenjavo: ") +
                                      QDir::toNativeSeparators(folder.baza() + QLatin1Char('/') + copies[0])))
        << replaced;
    // Finding pupils instead of adding them keeps the pupil count as it was.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM T_UCENEC")).toInt(), pupils);
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt(), results);
    // The smallest class ID is one past the old maximum. Every old class row was deleted and all
    // the present ones were written by this run.
    EXPECT_EQ(query(QStringLiteral("SELECT MIN(ID_MERITEV) FROM T_MERITEV")).toInt(), lastClass + 1);
    EXPECT_EQ(rows(RawResults2024), before);

    // Global options may come before the command, as with git -C.
    const CliRun info = cli({QStringLiteral("--data"), folder.dataPath(), QStringLiteral("info")});
    // The data folder is reported with native separators and the option it came from.
    ASSERT_EQ(info.code, 0) << info;
    EXPECT_TRUE(info.out.contains(QStringLiteral("Mapa s podatki: %1 (izbira --data)")
                                      .arg(QDir::toNativeSeparators(folder.dataPath()))))
        << info;
    EXPECT_TRUE(info.out.contains(currentVersionLine())) << info;
    EXPECT_TRUE(info.out.contains(QStringLiteral("Učencev: %1").arg(pupils))) << info;
    // Each of 2024 and 2019 lists 18, matched with its two-space indent.
    EXPECT_TRUE(info.out.contains(QStringLiteral("  2024: 18, ")) &&
                info.out.contains(QStringLiteral("  2019: 18, ")))
        << info;
    // The shipped file is named together with its byte count.
    EXPECT_TRUE(info.out.contains(
        QStringLiteral("Datoteka s t-normami: Tnorme.dat (priložena programu, 142296 bajtov)")))
        << info;
    // Every year with results names the file that scores it, a shipped default here.
    EXPECT_TRUE(info.out.contains(QStringLiteral("  2019: Tnorme.dat, privzete neuradne norme, ")) &&
                info.out.contains(QStringLiteral("  2024: Tnorme.dat, privzete neuradne norme, ")))
        << info;
    // The same notice that the reports print when the default norms are used.
    EXPECT_TRUE(
        info.out.contains(QStringLiteral("T-vrednosti so izračunane s privzetimi, neuradnimi normami.")))
        << info;
}

TEST_F(Cli, WrongArchivePasswordFailsWithNothingWritten)
{
    const CliRun run =
        cli(inFolder({QStringLiteral("import-archive"), sourcePath(QStringLiteral("demo/demo-sola.zip")),
                      QStringLiteral("--password"), QStringLiteral("napacno")}));
    // A wrong password is an error of the run (exit 1), not of the arguments (exit 2).
    EXPECT_EQ(run.code, 1) << run;
    EXPECT_TRUE(run.err.contains(QStringLiteral("Geslo je napačno! Poskusite ponolno!"))) << run;
    // No class row was written, so the failure came before anything reached the database.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM T_MERITEV")).toInt(), 0);
}

// The year exported and read back in its place gives the same raw results,
// every pupil found again.
TEST_F(Cli, WorkbookRoundTripKeepsTheRawResults)
{
    // The import runs with no --keep or --replace; the database is empty.
    ASSERT_EQ(importDemo().code, 0);
    const QStringList before = rows(RawResults2024);

    // --out is given without an extension. The check below on izvoz.xlsx shows the command adds
    // .xlsx itself.
    const CliRun exported =
        cli(inFolder({QStringLiteral("export-workbook"), QStringLiteral("--year"), QStringLiteral("2024"),
                      QStringLiteral("--out"), file(QStringLiteral("izvoz"))}));
    ASSERT_EQ(exported.code, 0) << exported;
    EXPECT_TRUE(exported.out.contains(QStringLiteral("listov 18"))) << exported;
    ASSERT_TRUE(QFileInfo::exists(file(QStringLiteral("izvoz.xlsx"))));

    // Reads the exported file back over the same year, replacing it.
    const CliRun imported =
        cli(inFolder({QStringLiteral("import-workbook"), file(QStringLiteral("izvoz.xlsx")),
                      QStringLiteral("--year"), QStringLiteral("2024"), QStringLiteral("--replace")}));
    ASSERT_EQ(imported.code, 0) << imported;
    // Pupils found equal the 2024 result rows taken before, and none are added. Each exported row
    // finds its pupil again.
    EXPECT_TRUE(
        imported.out.contains(QStringLiteral("dodanih učencev 0, najdenih učencev %1").arg(before.size())))
        << imported;
    EXPECT_EQ(rows(RawResults2024), before);

    // The empty template of a year: the same 18 sheets, with no pupil rows.
    const CliRun created =
        cli(inFolder({QStringLiteral("create-workbook"), QStringLiteral("--year"), QStringLiteral("2024"),
                      QStringLiteral("--out"), file(QStringLiteral("prazen.xlsx"))}));
    ASSERT_EQ(created.code, 0) << created;
    EXPECT_TRUE(created.out.contains(QStringLiteral("listov 18")) &&
                created.out.contains(QStringLiteral("vrstic učencev 0")))
        << created;

    // a year without classes: the program's message, and a failure
    const CliRun empty =
        cli(inFolder({QStringLiteral("create-workbook"), QStringLiteral("--year"), QStringLiteral("2030"),
                      QStringLiteral("--out"), file(QStringLiteral("x.xlsx"))}));
    // Exit 1: the arguments are valid, but the year has no classes. The output file must not be
    // created.
    EXPECT_EQ(empty.code, 1) << empty;
    EXPECT_TRUE(empty.err.contains(QStringLiteral("Za izbrano leto ni vnešenih oddelkov"))) << empty;
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("x.xlsx"))));
}

// Every test of this fixture starts from the demo archive already imported. An ASSERT in SetUp
// ends the test before its body when the import fails.
class CliImported : public Cli
{
protected:
    void SetUp() override { ASSERT_EQ(importDemo().code, 0); }
};

TEST_F(CliImported, EachKindWritesItsPdfWithTheTitle)
{
    // The pupil with the smallest ID. Its fields are ID, name, surname and birth date, in that
    // order.
    const QStringList pupil =
        rows(QStringLiteral("SELECT ID_UCENEC,IME,PRIIMEK,ROJSTVO FROM T_UCENEC ORDER BY ID_UCENEC LIMIT 1"))
            .front()
            .split(QLatin1Char('|'));
    // The database holds an ISO date. Titles and --born use dd.MM.yyyy, so 2013-04-02 becomes
    // 02.04.2013.
    const QString born = QDate::fromString(pupil[3], Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
    // Pupil titles read name, surname, comma, birth date.
    const QString pupilTitle = pupil[1] + QLatin1Char(' ') + pupil[2] + QStringLiteral(", ") + born;
    const QStringList years = {QStringLiteral("--from"), QStringLiteral("2019"), QStringLiteral("--to"),
                               QStringLiteral("2024")};
    struct Case
    {
        QStringList args;
        QString title;
    };
    // The pupil is found once by ID and once by upper-case surname, name and birth date. Both must
    // give the same title. The class, generation and school reports each expect their own fixed
    // title.
    const QList<Case> cases = {
        {{QStringLiteral("--kind"), QStringLiteral("pupil"), QStringLiteral("--pupil-id"), pupil[0]},
         pupilTitle},
        {{QStringLiteral("--kind"), QStringLiteral("pupil"), QStringLiteral("--surname"), pupil[2].toUpper(),
          QStringLiteral("--name"), pupil[1], QStringLiteral("--born"), born},
         pupilTitle},
        {{QStringLiteral("--kind"), QStringLiteral("class"), QStringLiteral("--grade"), QStringLiteral("5"),
          QStringLiteral("--class"), QStringLiteral("A"), QStringLiteral("--sex"), QStringLiteral("f")},
         QStringLiteral("Povprečni rezultati 5.A Razred(Ženske)")},
        {{QStringLiteral("--kind"), QStringLiteral("generation"), QStringLiteral("--generation-year"),
          QStringLiteral("2024"), QStringLiteral("--grade"), QStringLiteral("9")},
         QStringLiteral("Povprečni rezultati za generacijo (2023/2024)9.razred (Moški+Ženske)")},
        {{QStringLiteral("--kind"), QStringLiteral("school")},
         QStringLiteral("Povprečni rezultati za celotno šolo (Moški+Ženske)")},
    };
    // Numbers the output files r1.pdf, r2.pdf and so on, one per case.
    int n = 0;
    for (const Case& c : cases) {
        const QString pdf = file(QStringLiteral("r%1.pdf").arg(++n));
        const CliRun run = cli(inFolder(QStringList{QStringLiteral("report")} + c.args + years +
                                        QStringList{QStringLiteral("--pdf"), pdf}));
        ASSERT_EQ(run.code, 0) << c.args.join(QLatin1Char(' ')).toStdString() << "\n" << run;
        const QString text = pdfText(pdf);
        // Only the first 400 characters are printed on failure, which is enough to show the title
        // area.
        EXPECT_TRUE(text.contains(c.title)) << c.title.toStdString() << "\n" << text.left(400).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Legenda:"))) << text.left(400).toStdString();
    }
}

TEST_F(CliImported, TableHasOneLinePerYearWithDecimalCommas)
{
    // The school report written as CSV instead of PDF.
    const QString csv = file(QStringLiteral("sola.csv"));
    const CliRun run =
        cli(inFolder({QStringLiteral("report"), QStringLiteral("--kind"), QStringLiteral("school"),
                      QStringLiteral("--from"), QStringLiteral("2019"), QStringLiteral("--to"),
                      QStringLiteral("2024"), QStringLiteral("--csv"), csv}));
    ASSERT_EQ(run.code, 0) << run;
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline. The header plus six years
    // 2019–2024 then make 7 lines.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    // 24 columns: the year, a raw column with its unit and a T column for each of the 11 tests,
    // and XT.
    EXPECT_EQ(
        lines[0],
        QStringLiteral("LETO_MERITVE;ATV [mm];ATVT;ATT [0,1 kg];ATTT;AKG [mm];AKGT;DPR [št.];DPRT;SDM [cm];"
                       "SDMT;PON [0,1 s];PONT;DT [št.];DTT;PRE [cm];PRET;VZG [s];VZGT;T60 [0,1 s];T60T;"
                       "T600 [s];T600T;XT"));
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(';'));
        ASSERT_EQ(fields.size(), 24) << lines[i].toStdString();
        EXPECT_EQ(fields[0], QString::number(2018 + i));
        EXPECT_FALSE(fields[1].contains(QLatin1Char(','))) << "raw averages have no decimals";
        // T averages use a decimal comma and never a point, so the file suits a Slovenian
        // spreadsheet.
        EXPECT_TRUE(fields[2].contains(QLatin1Char(',')) && !fields[2].contains(QLatin1Char('.')))
            << fields[2].toStdString();
    }
}

TEST_F(CliImported, CheckDataListsValuesWithUnitAndRangeAndChangesNothing)
{
    // The info output is a snapshot of the database, taken before and after. Equal snapshots show
    // that check-data wrote nothing. This local name hides the fixture's rows method.
    const auto rows = [&] { return cli(inFolder({QStringLiteral("info")})).out; };
    const QString before = rows();
    const CliRun run =
        cli(inFolder({QStringLiteral("check-data"), QStringLiteral("--from"), QStringLiteral("2024"),
                      QStringLiteral("--to"), QStringLiteral("2024")}));
    ASSERT_EQ(run.code, 0) << run;
    // SkipEmptyParts drops the trailing empty line. The last line is then the count, and every
    // other line is one finding.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2) << run;
    // The count must equal the findings listed: all lines but itself.
    EXPECT_EQ(lines.back(), QStringLiteral("Najdenih zadev: %1").arg(lines.size() - 1));
    // A value line: pupil, grade and class, "2024:", test code, value, unit in parentheses. Then
    // either impossible with the possible range, or unusual with the usual range. The range uses
    // an en dash. static compiles the pattern once.
    static const QRegularExpression valueLine(
        QStringLiteral("^.+, \\d \\S+, 2024: [A-Z0-9]+ \\d+ \\([^)]+\\) (ni mogoča \\(mogoče|je nenavadna "
                       "\\(običajno): \\d+–\\d+\\)$"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return valueLine.match(line).hasMatch();
    })) << run;
    // Every finding line that names a year of the 2000s must name 2024, the only year asked for.
    for (const QString& line : lines.mid(0, lines.size() - 1))
        EXPECT_TRUE(line.contains(QStringLiteral(", 2024: ")) || !line.contains(QStringLiteral(", 20")))
            << line.toStdString();
    EXPECT_EQ(rows(), before);
    // --from later than --to is refused as a wrong argument, with exit 2.
    EXPECT_EQ(cli(inFolder({QStringLiteral("check-data"), QStringLiteral("--from"), QStringLiteral("2024"),
                            QStringLiteral("--to"), QStringLiteral("2020")}))
                  .code,
              2);
}

TEST_F(CliImported, BatchHasEveryFoundPupilInSearchOrder)
{
    // The expected order: distinct pupils of 9.A with 2024 results, sorted by surname and then
    // name under the SLOVENSKO collation. The first field is "name surname", as the reports print
    // it.
    const QStringList found = rows(QStringLiteral(
        "SELECT DISTINCT u.IME||' '||u.PRIIMEK, u.PRIIMEK, u.IME FROM T_UCENEC u JOIN T_VREDNOST v ON "
        "v.ID_UCENEC=u.ID_UCENEC JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV "
        "WHERE m.LETO_MERITVE=2024 AND m.RAZRED=9 AND m.ODDELEK='A' "
        "ORDER BY u.PRIIMEK COLLATE SLOVENSKO, u.IME COLLATE SLOVENSKO"));
    ASSERT_GT(found.size(), 2);
    const QString pdf = file(QStringLiteral("9a.pdf"));
    const CliRun run =
        cli(inFolder({QStringLiteral("report-all"), QStringLiteral("--school-year"), QStringLiteral("2024"),
                      QStringLiteral("--grade"), QStringLiteral("9"), QStringLiteral("--class"),
                      QStringLiteral("A"), QStringLiteral("--from"), QStringLiteral("2016"),
                      QStringLiteral("--to"), QStringLiteral("2024"), QStringLiteral("--pdf"), pdf}));
    ASSERT_EQ(run.code, 0) << run;
    // One report is written per pupil found.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Zapisanih poročil: %1").arg(found.size()))) << run;
    const QString text = pdfText(pdf);
    // at moves forward through the text. A name found before at, or not at all (-1), fails the
    // expectation.
    qsizetype at = 0;
    for (const QString& row : found) {
        const QString name = row.section(QLatin1Char('|'), 0, 0);
        const qsizetype next = text.indexOf(name, at);
        EXPECT_GE(next, at) << name.toStdString() << " missing or out of order";
        // max keeps at from moving back after a failed lookup, so the later names are still
        // checked in order.
        at = std::max(at, next);
    }

    // a search that finds nobody writes nothing
    const CliRun none =
        cli(inFolder({QStringLiteral("report-all"), QStringLiteral("--surname"), QStringLiteral("Nihče"),
                      QStringLiteral("--pdf"), file(QStringLiteral("n.pdf"))}));
    // An empty search result is exit 1, with no PDF left behind.
    EXPECT_EQ(none.code, 1) << none;
    EXPECT_TRUE(none.err.contains(QStringLiteral("Iskanje ni našlo nobenega učenca"))) << none;
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("n.pdf"))));
}

// A record that fits two pupils: --match first gives it to the first of
// them, --match new to a pupil added for it.
TEST_F(CliImported, MatchOptionAnswersThePupilChoice)
{
    // The pupil with results in 2024 that has the highest ID. Its fields are ID, surname, name,
    // birth date and sex.
    const QStringList pupil =
        rows(QStringLiteral(
                 "SELECT u.ID_UCENEC,u.PRIIMEK,u.IME,u.ROJSTVO,u.SPOL FROM T_UCENEC u JOIN T_VREDNOST v "
                 "ON v.ID_UCENEC=u.ID_UCENEC JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV "
                 "WHERE m.LETO_MERITVE=2024 ORDER BY u.ID_UCENEC DESC LIMIT 1"))
            .front()
            .split(QLatin1Char('|'));
    {
        ScriptedPrompter prompter;
        const auto dm = folder.openDataModule(prompter);
        // A second pupil with the same surname, name, birth date and sex, under ID 9000. Each 2024
        // record of the first pupil then fits two pupils. The block closes the database before the
        // next run.
        addPupil(*dm, {.id = 9000,
                       .priimek = pupil[1],
                       .ime = pupil[2],
                       .rojstvo = pupil[3],
                       .spol = pupil[4].toInt()});
    }
    // The IDs of the pupils holding 2024 results under this name and birth date, joined by commas.
    // The values are put into the quoted SQL literals with arg.
    const QString owners =
        QStringLiteral("SELECT group_concat(v.ID_UCENEC) FROM T_VREDNOST v JOIN T_MERITEV m ON "
                       "m.ID_MERITEV=v.ID_MERITEV JOIN T_UCENEC u ON u.ID_UCENEC=v.ID_UCENEC "
                       "WHERE m.LETO_MERITVE=2024 AND u.PRIIMEK='%1' AND u.IME='%2' AND u.ROJSTVO='%3'")
            .arg(pupil[1], pupil[2], pupil[3]);

    const CliRun first =
        importDemo({QStringLiteral("--replace"), QStringLiteral("--match"), QStringLiteral("first")});
    // The program warns about the choice on standard error and still succeeds.
    ASSERT_EQ(first.code, 0) << first;
    EXPECT_TRUE(
        first.err.contains(QStringLiteral("Več učencev ustreza zapisu %1 %2").arg(pupil[1], pupil[2])))
        << first;
    // All six files are read, 1858 records, and no pupil is added.
    EXPECT_TRUE(first.out.contains(
        QStringLiteral("Skupaj: uvoženih datotek 6, prebranih zapisov 1858, dodanih učencev 0,")))
        << first;
    // Only the original pupil holds the results, so pupil 9000 got none.
    EXPECT_EQ(query(owners).toString(), pupil[0]);

    const CliRun added =
        importDemo({QStringLiteral("--replace"), QStringLiteral("--match"), QStringLiteral("new")});
    ASSERT_EQ(added.code, 0) << added;
    // The file S432124 reads 319 records, adds 18 classes and adds exactly one pupil.
    EXPECT_TRUE(added.out.contains(
        QStringLiteral("S432124: prebranih zapisov 319, dodanih oddelkov 18, dodanih učencev 1,")))
        << added;
    // The added pupil's ID is above the hand-made 9000.
    const int newest = query(QStringLiteral("SELECT MAX(ID_UCENEC) FROM T_UCENEC")).toInt();
    EXPECT_GT(newest, 9000);
    // With a single owner, group_concat gives one number. It must be the new pupil.
    EXPECT_EQ(query(owners).toInt(), newest);
}

// The shipped norm file rebuilt from its model is the same file, and its
// listing is the core's listing.
TEST_F(Cli, NormFilesBuiltAndDumped)
{
    // shippedPath is the copy installed with the program; the model CSV lives under the source
    // tree.
    const QString shipped = shippedPath(QStringLiteral("baza/Tnorme.dat"));
    const QString built = file(QStringLiteral("T.dat"));
    const CliRun build = cli({QStringLiteral("norms"), QStringLiteral("build"),
                              sourcePath(QStringLiteral("data/norm-model.csv")), built});
    ASSERT_EQ(build.code, 0) << build;
    QFile a(shipped), b(built);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Built and shipped files must agree byte for byte.
    EXPECT_TRUE(a.readAll() == b.readAll());

    // The dump is filtered by sex 2, age 12 and test 5. It is compared with the core's own dump
    // under the same filter. trimmed() ignores leading and trailing whitespace.
    const CliRun dump = cli({QStringLiteral("norms"), QStringLiteral("dump"), shipped,
                             QStringLiteral("--sex"), QStringLiteral("2"), QStringLiteral("--age"),
                             QStringLiteral("12"), QStringLiteral("--test"), QStringLiteral("5")});
    ASSERT_EQ(dump.code, 0) << dump;
    NormDumpFilter filter;
    filter.sex = 2;
    filter.age = 12;
    filter.test = 5;
    EXPECT_EQ(dump.out.trimmed(), dumpNormTable(readNormFile(shipped), filter).trimmed());

    // A norm file that does not exist gives exit 1 and a message on standard error.
    const CliRun missing =
        cli({QStringLiteral("norms"), QStringLiteral("dump"), file(QStringLiteral("ni.dat"))});
    EXPECT_EQ(missing.code, 1) << missing;
    EXPECT_FALSE(missing.err.isEmpty());
}

// Another import on the folder, in another process, refuses this one before
// it opens the database; two imports started together each either import
// their own archive or are refused, never reading each other's data.
TEST_F(Cli, OneImportAtATimeOnAFolder)
{
    {
        // This test process holds the same lock file that an import takes. tryLock(0) returns at
        // once instead of waiting. The lock is released at the end of the block.
        QLockFile running(ImportLock::lockFilePath(folder.folders().data));
        ASSERT_TRUE(running.tryLock(0));
        const CliRun refused = importDemo();
        EXPECT_EQ(refused.code, 1) << refused;
        EXPECT_TRUE(refused.err.contains(ImportRunningMessage)) << refused;
        // The refused import wrote no class.
        EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM T_MERITEV")).toInt(), 0);
    }

    const QByteArray password = DemoPassword.toUtf8();
    // 3000 fixed-width records for school 5555. 1 + i % 9 cycles one digit through 1 to 9, and the
    // name field is padded to 20 characters. Each record ends in CRLF. The size makes the second
    // import long enough to overlap the first.
    QByteArray lines;
    for (int i = 0; i < 3000; ++i)
        lines += " 55559" + QByteArray::number(1 + i % 9) + "A0503012505123" +
                 ("DRUGA" + QByteArray::number(i) + " ANA").leftJustified(20, ' ') +
                 "145231229211803453211107123456" + "30\r\n";
    // Both entries are encrypted with the demo password. sola.txt names school 5555 and S555530
    // holds the records.
    const QString other = ZipBuilder()
                              .add(QStringLiteral("sola.txt"), "5555\r\nDruga šola\r\n", password)
                              .add(QStringLiteral("S555530"), lines, password)
                              .write(file(QStringLiteral("druga.zip")));
    // Both processes start before either is waited for, so the two imports run at the same time.
    QProcess first, second;
    first.start(binPath(QStringLiteral("gibomer-cli")),
                inFolder({QStringLiteral("import-archive"), sourcePath(QStringLiteral("demo/demo-sola.zip")),
                          QStringLiteral("--password"), DemoPassword}));
    second.start(
        binPath(QStringLiteral("gibomer-cli")),
        inFolder({QStringLiteral("import-archive"), other, QStringLiteral("--password"), DemoPassword}));
    ASSERT_TRUE(first.waitForFinished(600000) && second.waitForFinished(600000));
    int imported = 0;
    // A process that succeeded must report only its own archive's file. One that failed must give
    // the import-running message.
    for (QProcess* run : {&first, &second}) {
        const QString out = QString::fromUtf8(run->readAllStandardOutput());
        const QString err = QString::fromUtf8(run->readAllStandardError());
        const bool demo = run == &first;
        if (run->exitCode() == 0) {
            ++imported;
            EXPECT_EQ(out.contains(QStringLiteral("S555530")), !demo) << out.toStdString();
            EXPECT_EQ(out.contains(QStringLiteral("S432124")), demo) << out.toStdString();
        } else {
            EXPECT_TRUE(err.contains(ImportRunningMessage)) << err.toStdString();
        }
        // The database holds classes of a school exactly when that school's import succeeded. A
        // refused import left nothing, and neither read the other's data.
        EXPECT_EQ(
            query(QStringLiteral("SELECT COUNT(*) FROM T_MERITEV WHERE ID_SOLA=%1").arg(demo ? 4321 : 5555))
                    .toInt() > 0,
            run->exitCode() == 0)
            << demo;
    }
    // At least one import got through. The lock file is gone after both.
    EXPECT_GE(imported, 1);
    EXPECT_FALSE(QFileInfo::exists(ImportLock::lockFilePath(folder.folders().data)));
}

// A database that cannot be written (here made immutable, or read-only for a
// user who is not the administrator) ends the import with the cause.
TEST_F(Cli, ImportIntoAReadOnlyDatabaseFailsWithTheCause)
{
    // Opening the data module creates the database file, which must exist before it can be
    // protected.
    query(QStringLiteral("SELECT 1")); // creates the database
    const QString database = folder.folders().data.databaseFile();
    // File permissions do not stop root, so root makes the file immutable with chattr instead.
    // Other users get a read-only owner permission.
    const bool root = ::geteuid() == 0;
    const auto protect = [&](bool on) {
        if (root)
            return QProcess::execute(QStringLiteral("chattr"),
                                     {on ? QStringLiteral("+i") : QStringLiteral("-i"), database}) == 0;
        return QFile::setPermissions(database, on ? QFile::ReadOwner : QFile::ReadOwner | QFile::WriteOwner);
    };
    // When neither way works in this environment, the test is skipped instead of failing.
    if (!protect(true))
        GTEST_SKIP() << "the database file cannot be made read-only here";
    const CliRun run = importDemo();
    // The protection is lifted at once. The query below must open the file again, and an immutable
    // file cannot be removed when the temporary folder is cleaned up.
    protect(false);
    EXPECT_EQ(run.code, 1) << run;
    EXPECT_TRUE(run.err.contains(QStringLiteral("je samo za branje"))) << run;
    // No class was written before the import stopped.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM T_MERITEV")).toInt(), 0);
}

// restore: a file that is not a copy of the database changes nothing; a copy
// comes back, and the database as it was is kept as a copy of its own.
TEST_F(Cli, RestoreBringsBackACopyAndKeepsTheCurrentDatabase)
{
    ASSERT_EQ(importDemo().code, 0);
    const int results = query(QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt();
    QString copy;
    {
        ScriptedPrompter prompter;
        const auto dm = folder.openDataModule(prompter);
        // The copy holds all the results. The results are then deleted, so a successful restore
        // shows as results coming back.
        copy = backupDatabase(*dm);
        execSql(dm->db(), QStringLiteral("DELETE FROM T_VREDNOST"));
    }
    // A file with a database's extension but plain text content.
    QFile text(file(QStringLiteral("kopija.mdb")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("to ni baza");
    text.close();

    const CliRun refused = cli(inFolder({QStringLiteral("restore"), text.fileName()}));
    EXPECT_EQ(refused.code, 1) << refused;
    EXPECT_TRUE(refused.err.contains(QStringLiteral("ni podatkovna baza programa Gibomer"))) << refused;
    // The refused restore left the database as it was, with no results.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt(), 0);

    const CliRun restored = cli(inFolder({QStringLiteral("restore"), copy}));
    ASSERT_EQ(restored.code, 0) << restored;
    EXPECT_TRUE(restored.out.contains(QStringLiteral("Podatkovna baza je obnovljena iz"))) << restored;
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM T_VREDNOST")).toInt(), results);
    // Two copies: the one made above, and the one the restore made of the database it replaced.
    EXPECT_EQ(QDir(folder.baza()).entryList({QStringLiteral("gmr-kopija-*.mdb")}).size(), 2);
}

TEST_F(Cli, DatabaseWithPasswordOpensOnlyWithIt)
{
    {
        ScriptedPrompter prompter;
        const auto dm = folder.openDataModule(prompter);
        // Stores a password hash in the settings. From then on the database opens only with
        // --password-start.
        execSql(dm->db(), QStringLiteral("UPDATE T_NASTAVITVE SET GESLo=:p1"),
                {{":p1", hashPassword(QStringLiteral("Skrivnost"))}});
    }
    const CliRun without = cli(inFolder({QStringLiteral("info")}));
    EXPECT_EQ(without.code, 1) << without;
    // The refusal names the option to use.
    EXPECT_TRUE(without.err.contains(QStringLiteral("--password-start"))) << without;
    const CliRun wrong =
        cli(inFolder({QStringLiteral("info"), QStringLiteral("--password-start"), QStringLiteral("drugo")}));
    EXPECT_EQ(wrong.code, 1) << wrong;
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("Napačno geslo!"))) << wrong;
    // The password is given in a different letter case from the one hashed and is still accepted.
    const CliRun right = cli(
        inFolder({QStringLiteral("info"), QStringLiteral("--password-start"), QStringLiteral("skrivnost")}));
    EXPECT_EQ(right.code, 0) << right;
    EXPECT_TRUE(right.out.contains(currentVersionLine())) << right;
    // "-" reads it from standard input, out of the process list
    const CliRun piped =
        cli(inFolder({QStringLiteral("info"), QStringLiteral("--password-start"), QStringLiteral("-")}),
            "skrivnost\n");
    // With "-" the password is read from the piped standard input, newline included.
    EXPECT_EQ(piped.code, 0) << piped;
}

// Wrong arguments are refused before anything is opened: exit 2, the reason
// and the usage on standard error, and no database made.
TEST_F(Cli, WrongArgumentsExitTwoBeforeTouchingTheFolder)
{
    const QString zip = sourcePath(QStringLiteral("demo/demo-sola.zip"));
    const QString out = file(QStringLiteral("x.pdf"));
    // Each case is wrong in one way. There is no command or an unknown one, an archive or its
    // password is missing, --replace and --keep come together, or an option value is not allowed
    // (a year in words, 31 February, sex z). A needed output is missing, options clash, or a
    // superfluous argument is given.
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("uvozi")},
        {QStringLiteral("import-archive"), QStringLiteral("--password"), DemoPassword},
        {QStringLiteral("import-archive"), zip},
        {QStringLiteral("import-archive"), zip, QStringLiteral("--password")},
        {QStringLiteral("import-archive"), zip, QStringLiteral("--password"), DemoPassword,
         QStringLiteral("--replace"), QStringLiteral("--keep")},
        {QStringLiteral("import-archive"), zip, QStringLiteral("--password"), DemoPassword,
         QStringLiteral("--match"), QStringLiteral("vsi")},
        {QStringLiteral("import-workbook"), zip},
        {QStringLiteral("export-workbook"), QStringLiteral("--year"), QStringLiteral("lani"),
         QStringLiteral("--out"), out},
        {QStringLiteral("create-workbook"), QStringLiteral("--year"), QStringLiteral("2024")},
        {QStringLiteral("report"), QStringLiteral("--kind"), QStringLiteral("weekly"),
         QStringLiteral("--pdf"), out},
        {QStringLiteral("report"), QStringLiteral("--kind"), QStringLiteral("school"),
         QStringLiteral("--class"), QStringLiteral("A"), QStringLiteral("--pdf"), out},
        {QStringLiteral("report"), QStringLiteral("--kind"), QStringLiteral("school")},
        {QStringLiteral("report"), QStringLiteral("--kind"), QStringLiteral("pupil"), QStringLiteral("--pdf"),
         out},
        {QStringLiteral("report"), QStringLiteral("--kind"), QStringLiteral("pupil"),
         QStringLiteral("--surname"), QStringLiteral("Novak"), QStringLiteral("--born"),
         QStringLiteral("31.02.2010"), QStringLiteral("--pdf"), out},
        {QStringLiteral("report"), QStringLiteral("--kind"), QStringLiteral("class"), QStringLiteral("--sex"),
         QStringLiteral("z"), QStringLiteral("--pdf"), out},
        {QStringLiteral("report-all"), QStringLiteral("--grade"), QStringLiteral("9")},
        {QStringLiteral("norms"), QStringLiteral("dump"), QStringLiteral("a.dat"), QStringLiteral("--sex"),
         QStringLiteral("3")},
        {QStringLiteral("norms"), QStringLiteral("build"), QStringLiteral("model.csv")},
        {QStringLiteral("info"), QStringLiteral("odvec")},
        {QStringLiteral("rescore")},
        {QStringLiteral("rescore"), QStringLiteral("--from"), QStringLiteral("lani")},
        {QStringLiteral("rescore"), QStringLiteral("--from"), QStringLiteral("2024"), QStringLiteral("--to"),
         QStringLiteral("2019")},
        {QStringLiteral("class-overview"), QStringLiteral("--year"), QStringLiteral("2024"),
         QStringLiteral("--csv"), out},
        {QStringLiteral("class-overview"), QStringLiteral("--year"), QStringLiteral("2024"),
         QStringLiteral("--grade"), QStringLiteral("5")},
        {QStringLiteral("completeness")},
        {QStringLiteral("exemption"), QStringLiteral("--pupil-id"), QStringLiteral("1"),
         QStringLiteral("--year"), QStringLiteral("2024"), QStringLiteral("--test"), QStringLiteral("ATV"),
         QStringLiteral("--reason"), QStringLiteral("bolan")},
        {QStringLiteral("parent-report"), QStringLiteral("--year"), QStringLiteral("2024"),
         QStringLiteral("--grade"), QStringLiteral("5"), QStringLiteral("--pdf"), out},
        {QStringLiteral("parent-report"), QStringLiteral("--year"), QStringLiteral("2024"),
         QStringLiteral("--grade"), QStringLiteral("5"), QStringLiteral("--class"), QStringLiteral("A"),
         QStringLiteral("--pdf"), out, QStringLiteral("--pdf-folder"), folder.path()},
        // --folder names the data folder on every command: never the reports' folder
        {QStringLiteral("parent-report"), QStringLiteral("--year"), QStringLiteral("2024"),
         QStringLiteral("--grade"), QStringLiteral("5"), QStringLiteral("--class"), QStringLiteral("A"),
         QStringLiteral("--folder"), folder.path()},
    };
    for (const QStringList& args : cases) {
        // The empty case runs with no arguments at all, not even --data. Every other case gets the
        // test folder.
        const CliRun run = cli(args.isEmpty() ? args : inFolder(args));
        EXPECT_EQ(run.code, 2) << args.join(QLatin1Char(' ')).toStdString() << "\n" << run;
        EXPECT_FALSE(run.err.isEmpty()) << args.join(QLatin1Char(' ')).toStdString();
    }
    // After every case the database file still does not exist, so no case opened the folder.
    EXPECT_FALSE(QFileInfo::exists(folder.folders().data.databaseFile()));
}

TEST_F(Cli, RescoreScoresTheChosenYearsAgainAndSaysHowMany)
{
    {
        ScriptedPrompter prompter;
        const auto dm = folder.openDataModule(prompter);
        // A pupil with results in 2019 and 2020, added inside a block so the database is closed
        // before the program runs.
        const int pupil = addPupil(*dm, {.vnos = 1});
        // Stored with every T-score 60; the identity norms score the falling tests 40.
        for (const int year : {2019, 2020})
            addResults(*dm, pupil, addGroup(*dm, {.leto = year}), everyTest(60, {{"VNOS", 1}}));
    }
    // The identity norms are written over the default ones, so rescoring gives different T-scores
    // from those stored.
    writeNorms(folder, identityNorms());
    // Only 2020 and later are rescored; 2019 must keep its stored values.
    const QStringList args =
        inFolder({QStringLiteral("rescore"), QStringLiteral("--from"), QStringLiteral("2020")});
    const CliRun first = cli(args);
    EXPECT_EQ(first.code, 0) << first;
    EXPECT_TRUE(
        first.out.contains(QStringLiteral("T-vrednosti in XT za leto 2020 so izračunane znova (število "
                                          "vrstic z meritvami: 1, od tega spremenjenih: 1)")))
        << first;
    // XT in insertion order: 2019 keeps 60.0 and 2020 now has 52.5.
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(XT, ' ') FROM (SELECT XT FROM T_VREDNOST ORDER BY "
                                   "ID_VREDNOST)"))
                  .toString(),
              QStringLiteral("60.0 52.5"));
    // A second run finds nothing to change.
    const CliRun again = cli(args);
    EXPECT_TRUE(again.out.contains(QStringLiteral("od tega spremenjenih: 0"))) << again;
    // Two database copies lie in the folder after the two runs.
    EXPECT_EQ(QDir(folder.folders().data.baza()).entryList({QStringLiteral("gmr-kopija-*.mdb")}).size(), 2);
}

TEST_F(Cli, HelpExplainsEveryCommandWithAnExample)
{
    const CliRun overview = cli({QStringLiteral("--help")});
    ASSERT_EQ(overview.code, 0) << overview;
    for (const QString& command :
         {QStringLiteral("import-archive"), QStringLiteral("import-workbook"),
          QStringLiteral("create-workbook"), QStringLiteral("export-workbook"), QStringLiteral("report"),
          QStringLiteral("report-all"), QStringLiteral("norms"), QStringLiteral("info"),
          QStringLiteral("folders"), QStringLiteral("rescore"), QStringLiteral("class-overview"),
          QStringLiteral("completeness"), QStringLiteral("exemption"), QStringLiteral("parent-report")}) {
        // Each command appears in the overview indented by two spaces and followed by a space.
        EXPECT_TRUE(overview.out.contains(QStringLiteral("  ") + command + QLatin1Char(' ')))
            << command.toStdString();
        const CliRun help = cli({command, QStringLiteral("--help")});
        EXPECT_EQ(help.code, 0) << help;
        // Each command's own help exits 0 and shows an example that starts with that command.
        EXPECT_TRUE(help.out.contains(QStringLiteral("Primer: gibomer-cli ") + command)) << help;
    }
}

// A class of two: one pupil with every test, one with only the height and a
// reason for the 600 m run. The overview's table, the workbook's numbers, the
// year's completeness and the reason entered from the command line.
TEST_F(Cli, ClassOverviewAndCompletenessWithAReasonForATestNotDone)
{
    int novak = 0;
    {
        ScriptedPrompter prompter;
        const auto dm = folder.openDataModule(prompter);
        // Class 5.A of 2024. ŠKOF ŽIGA has every test, with T 50 and ATV 1500. NOVAK is a girl
        // born 2013-04-02 with only ATV 1400 and its T 46.
        const int a = addGroup(*dm, {.leto = 2024, .razred = 5, .oddelek = QStringLiteral("A")});
        addResults(*dm, addPupil(*dm, {.priimek = QStringLiteral("ŠKOF"), .ime = QStringLiteral("ŽIGA")}), a,
                   everyTest(50, {{"ATV", 1500}}));
        novak = addPupil(
            *dm, {.priimek = QStringLiteral("NOVAK"), .rojstvo = QStringLiteral("2013-04-02"), .spol = Girl});
        addResults(*dm, novak, a, {{"ATV", 1400}, {"ATVT", 46}});
    }
    // The test is given as t600 and stored as T600, so the test code is upper-cased.
    const CliRun reason =
        cli(inFolder({QStringLiteral("exemption"), QStringLiteral("--pupil-id"), QString::number(novak),
                      QStringLiteral("--year"), QStringLiteral("2024"), QStringLiteral("--test"),
                      QStringLiteral("t600"), QStringLiteral("--reason"), QStringLiteral("poškodba")}));
    ASSERT_EQ(reason.code, 0) << reason;
    EXPECT_EQ(query(QStringLiteral("SELECT TEST || ' ' || RAZLOG FROM T_OPRAVICILO")).toString(),
              QStringLiteral("T600 poškodba"));
    // Clearing a reason that is not there is no success.
    const QStringList clearSdm =
        inFolder({QStringLiteral("exemption"), QStringLiteral("--pupil-id"), QString::number(novak),
                  QStringLiteral("--year"), QStringLiteral("2024"), QStringLiteral("--test"),
                  QStringLiteral("SDM"), QStringLiteral("--clear")});
    const CliRun nothing = cli(clearSdm);
    // Clearing a reason that was never entered is an error (exit 1).
    EXPECT_EQ(nothing.code, 1) << nothing;
    EXPECT_TRUE(nothing.err.contains(QStringLiteral("ni vpisanega razloga"))) << nothing;

    const QString csv = file(QStringLiteral("5a.csv"));
    const QString xlsx = file(QStringLiteral("5a.xlsx"));
    // The class is given as "a"; the output names it 5.A.
    const CliRun overview =
        cli(inFolder({QStringLiteral("class-overview"), QStringLiteral("--year"), QStringLiteral("2024"),
                      QStringLiteral("--grade"), QStringLiteral("5"), QStringLiteral("--class"),
                      QStringLiteral("a"), QStringLiteral("--csv"), csv, QStringLiteral("--xlsx"), xlsx}));
    ASSERT_EQ(overview.code, 0) << overview;
    EXPECT_TRUE(
        overview.out.contains(QStringLiteral("Pregled oddelka 5.A, šolsko leto 2023/2024: učencev 2")))
        << overview;
    QFile text(csv);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(text.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 10);
    // lines[1] holds the column names. The pupil rows follow from lines[2], NOVAK first and then
    // ŠKOF.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("ID;Priimek;Ime;Oddelek;Spol;Starost;ATV (mm);ATV T;")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("%1;NOVAK;ANA;5.A;Ž;11;1400;46;").arg(novak)))
        << lines[2].toStdString();
    // The 600 m run shows the reason instead of a value.
    EXPECT_TRUE(lines[2].contains(QStringLiteral(";poškodba;;"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral(";ŠKOF;ŽIGA;5.A;M;")) &&
                lines[3].endsWith(QStringLiteral(";50,00;50,0")))
        << lines[3].toStdString();
    // Averages over the pupils measured: ATV (1400 + 1500) / 2 = 1450,0 and ATV T (46 + 50) / 2 =
    // 48,0.
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral(";Povprečje;;;;;1450,0;48,0;"))) << lines[5].toStdString();
    // ATV was measured for both pupils and ATT for only one. The empty field is the T column
    // between them.
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral(";Izmerjenih;;;;;2;;1;"))) << lines[7].toStdString();
    EXPECT_TRUE(lines[9].endsWith(QStringLiteral(";1;;1")))
        << lines[9].toStdString(); // T600 and XT: one exempt each

    const QString pdf = file(QStringLiteral("5a.pdf"));
    // Without --class the overview covers the whole grade, and the title says "5. razred".
    const CliRun printed =
        cli(inFolder({QStringLiteral("class-overview"), QStringLiteral("--year"), QStringLiteral("2024"),
                      QStringLiteral("--grade"), QStringLiteral("5"), QStringLiteral("--pdf"), pdf}));
    ASSERT_EQ(printed.code, 0) << printed;
    const QString printedText = pdfText(pdf);
    for (const QString& expected : {QStringLiteral("Pregled oddelka 5. razred, šolsko leto 2023/2024"),
                                    QStringLiteral("NOVAK ANA 5.A Ž 11 1400 46"), QStringLiteral("poškodba"),
                                    QStringLiteral("Barve T-vrednosti: do 39 močno pod povprečjem")})
        EXPECT_TRUE(printedText.contains(expected)) << expected.toStdString() << "\n"
                                                    << printedText.toStdString();

    const std::vector<WorkbookSheet> sheets = readWorkbook(xlsx);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].cell(1, 1), QStringLiteral("Pregled oddelka 5.A, šolsko leto 2023/2024"));
    // Cells are counted from 1. Row 3 is NOVAK's row, and column 7 is ATV after ID, surname, name,
    // class, sex and age.
    EXPECT_EQ(sheets[0].cell(3, 7), QStringLiteral("1400"));

    const QString table = file(QStringLiteral("popolnost.csv"));
    const CliRun complete = cli(inFolder({QStringLiteral("completeness"), QStringLiteral("--year"),
                                          QStringLiteral("2024"), QStringLiteral("--csv"), table}));
    ASSERT_EQ(complete.code, 0) << complete;
    // 22 tests: 11 + 1 tested, 1 exempt, 9 missing: 12 of 21 due.
    EXPECT_TRUE(complete.out.contains(
        QRegularExpression(QStringLiteral("5\\.A +2 +100,0 +50,0 .* 57,1 +12 +9 +1\\n"))))
        << complete;
    QFile written(table);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(written.readAll()).contains(QStringLiteral("5;A;2;vsi testi;12;9;1;57,1\n")));

    const CliRun empty =
        cli(inFolder({QStringLiteral("completeness"), QStringLiteral("--year"), QStringLiteral("2020")}));
    // A year without classes or results gives exit 1.
    EXPECT_EQ(empty.code, 1) << empty;
}

// A class of three, two of them of the same name: one PDF with a page per
// pupil, and a folder with a file per pupil in which nobody else is named.
TEST_F(Cli, ParentReportsOfAClassAsOnePdfAndAsAFileEach)
{
    {
        ScriptedPrompter prompter;
        const auto dm = folder.openDataModule(prompter);
        const int a = addGroup(*dm, {.leto = 2024, .razred = 5, .oddelek = QStringLiteral("A")});
        // NOVAK ANA appears twice, so two pupils share a name. Each pupil has ATV 1523 and every
        // T-score 50.
        for (const auto& [priimek, ime] : {std::pair{"NOVAK", "ANA"}, {"ŠKOF", "ŽIGA"}, {"NOVAK", "ANA"}})
            addResults(*dm,
                       addPupil(*dm, {.priimek = QString::fromUtf8(priimek), .ime = QString::fromUtf8(ime)}),
                       a, everyTest(50, {{"ATV", 1523}}));
    }
    const QStringList classA = {QStringLiteral("parent-report"),
                                QStringLiteral("--year"),
                                QStringLiteral("2024"),
                                QStringLiteral("--grade"),
                                QStringLiteral("5"),
                                QStringLiteral("--class"),
                                QStringLiteral("a")};
    const QString pdf = file(QStringLiteral("5a.pdf"));
    const CliRun one = cli(inFolder(classA + QStringList{QStringLiteral("--pdf"), pdf}));
    ASSERT_EQ(one.code, 0) << one;
    // One page per pupil.
    ASSERT_EQ(pdfPageCount(pdf), 3);
    const QString first = pdfPageText(pdf, 1);
    // ATV 1523 mm is printed as 152,3 cm. T 50 is described as average, and the default norms
    // notice appears.
    for (const QString& expected :
         {QStringLiteral("Poročilo za starše Ana Novak 5. A, šolsko leto 2023/2024"),
          QStringLiteral("Telesna višina 152,3 cm 50 povprečno"),
          QStringLiteral("T-vrednosti so izračunane s privzetimi, neuradnimi normami.")})
        EXPECT_TRUE(first.contains(expected)) << expected.toStdString() << "\n" << first.toStdString();

    // The folder name contains a space and a č.
    const QString reports = file(QStringLiteral("poročila 5a"));
    const CliRun each = cli(inFolder(classA + QStringList{QStringLiteral("--pdf-folder"), reports}));
    ASSERT_EQ(each.code, 0) << each;
    const QStringList files = QDir(reports).entryList(QDir::Files, QDir::Name);
    // Names are in title case, surname first. The second NOVAK ANA gets " (2)" before the
    // extension, so no file is overwritten.
    ASSERT_EQ(files, (QStringList{QStringLiteral("Novak Ana (2).pdf"), QStringLiteral("Novak Ana.pdf"),
                                  QStringLiteral("Škof Žiga.pdf")}));
    for (const QString& name : files) {
        const QString path = QDir(reports).filePath(name);
        EXPECT_EQ(pdfPageCount(path), 1) << name.toStdString();
        const QString text = pdfPageText(path, 1);
        const bool novak = name.startsWith(QStringLiteral("Novak"));
        EXPECT_EQ(text.contains(QStringLiteral("Ana Novak")), novak) << name.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Žiga Škof")), !novak) << name.toStdString();
        // No file names the other pupil's surname.
        EXPECT_FALSE(text.contains(novak ? QStringLiteral("Škof") : QStringLiteral("Novak")));
    }

    const CliRun none =
        cli(inFolder({QStringLiteral("parent-report"), QStringLiteral("--year"), QStringLiteral("2024"),
                      QStringLiteral("--grade"), QStringLiteral("5"), QStringLiteral("--class"),
                      QStringLiteral("B"), QStringLiteral("--pdf"), file(QStringLiteral("5b.pdf"))}));
    // Class 5.B does not exist: exit 1, and no PDF is created.
    EXPECT_EQ(none.code, 1) << none;
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("5b.pdf"))));
}

// The class overview, the year's completeness and the reasons for tests not
// done, from the command line.
#include "Commands.h"

#include "analysis/ClassOverview.h"
#include "analysis/ClassOverviewTable.h"
#include "analysis/Exemptions.h"
#include "analysis/ScoreBands.h"
#include "analysis/TablePdf.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "records/ClassRegister.h"

#include <QDir>

namespace gibomer::cli {

namespace {

// Requires --year and reads it as a number between ClassRegister::FirstYear and
// ClassRegister::LastYear; the presence check comes first, so the dereference reads an option that
// was given.
int yearOption(const Arguments& args)
{
    if (!args.has(QStringLiteral("year")))
        throw UsageError(QStringLiteral("Manjka --year LETO."));
    return *args.integer(QStringLiteral("year"), ClassRegister::FirstYear, ClassRegister::LastYear);
}

// Writes the sheet where --csv, --xlsx and --pdf say; false when none is given.
bool writeTables(const Arguments& args, const TableSheet& sheet)
{
    // Each of the three options is handled on its own, so one call can write the same sheet as
    // CSV, as a workbook and as a PDF. The result stays false only when none of --csv, --xlsx and
    // --pdf is present.
    bool written = false;
    if (args.has(QStringLiteral("csv"))) {
        const QString path = args.required(QStringLiteral("csv"));
        writeTableCsv(path, {sheet});
        printOut(QStringLiteral("Zapisana tabela %1").arg(QDir::toNativeSeparators(path)));
        written = true;
    }
    if (args.has(QStringLiteral("xlsx"))) {
        const QString path = args.required(QStringLiteral("xlsx"));
        writeTableXlsx(path, {sheet});
        printOut(QStringLiteral("Zapisan delovni zvezek %1").arg(QDir::toNativeSeparators(path)));
        written = true;
    }
    if (args.has(QStringLiteral("pdf"))) {
        const QString path = args.required(QStringLiteral("pdf"));
        // Only the PDF gets the score bands legend; the CSV and the workbook carry the sheet
        // alone.
        writeTablePdf(path, {sheet}, scoreBandsLegend());
        printOut(QStringLiteral("Zapisano poročilo %1").arg(QDir::toNativeSeparators(path)));
        written = true;
    }
    // Neither command here uses this value: classOverviewCommand has already required an output,
    // and completenessCommand accepts none and then prints only to the screen.
    return written;
}

} // namespace

// Builds the overview of one grade in one year, optionally narrowed to one class, and writes it to
// at least one of the three table formats.
int classOverviewCommand(const QStringList& argList)
{
    const Arguments args = Arguments::parse(argList, withDatabaseOptions({{QStringLiteral("year")},
                                                                          {QStringLiteral("grade")},
                                                                          {QStringLiteral("class")},
                                                                          {QStringLiteral("csv")},
                                                                          {QStringLiteral("xlsx")},
                                                                          {QStringLiteral("pdf")}}));
    // No positional arguments are taken; only the declared options are.
    args.expectPositional(0, QString());
    const int year = yearOption(args);
    if (!args.has(QStringLiteral("grade")))
        throw UsageError(QStringLiteral("Manjka --grade RAZRED."));
    // The grade is read only after its presence check, within 0 to 99.
    const int grade = *args.integer(QStringLiteral("grade"), 0, 99);
    // The output options are checked before the database is opened, so a missing output fails at
    // once without touching the data.
    if (!args.has(QStringLiteral("csv")) && !args.has(QStringLiteral("xlsx")) &&
        !args.has(QStringLiteral("pdf")))
        throw UsageError(QStringLiteral("Podajte --csv IZHOD.csv, --xlsx IZHOD.xlsx ali --pdf IZHOD.pdf."));
    // Stays unset when --class is absent and is passed on unset to classOverview.
    std::optional<QString> oddelek;
    if (args.has(QStringLiteral("class")))
        oddelek = args.required(QStringLiteral("class"));

    CliPrompter prompter;
    const std::unique_ptr<TDM> dm = openDatabase(args, prompter);
    const ClassOverview overview = classOverview(*dm, year, grade, oddelek);
    // An overview without pupils is an error, so no table with an empty body is written.
    if (overview.pupils.empty())
        throw AppError(QStringLiteral("%1: ni učencev z rezultati.").arg(classOverviewTitle(overview)));
    printOut(QStringLiteral("%1: učencev %2").arg(classOverviewTitle(overview)).arg(overview.pupils.size()));
    // At least one output is known to be given here, so the return value of writeTables is not
    // needed.
    writeTables(args, classOverviewSheet(overview));
    return ExitOk;
}

// Shows how far the tests of one year got, class by class, and saves the table only when --csv or
// --xlsx is given.
int completenessCommand(const QStringList& argList)
{
    const Arguments args = Arguments::parse(
        argList,
        withDatabaseOptions({{QStringLiteral("year")}, {QStringLiteral("csv")}, {QStringLiteral("xlsx")}}));
    args.expectPositional(0, QString());
    const int year = yearOption(args);

    CliPrompter prompter;
    const std::unique_ptr<TDM> dm = openDatabase(args, prompter);
    const Completeness result = completeness(*dm, year);
    // The year names the end of the school year: --year 2024 is shown as 2023/2024.
    if (result.classes.empty())
        throw AppError(QStringLiteral("V šolskem letu %1/%2 ni rezultatov.").arg(year - 1).arg(year));
    // On the screen: per class the percent tested of each test and of all, then the counts.
    const TableSheet matrix = completenessMatrix(result);
    printOut(matrix.title + QStringLiteral(" (opravičeni testi se ne štejejo)"));
    // The first field is padded on the right to 8 characters; each further field is padded on the
    // left to max(8, its length + 1). So "95 %" takes 8 columns, and a 12-character field takes
    // 13, which keeps at least one space between columns.
    const auto line = [](const QStringList& fields) {
        QString text = fields.value(0).leftJustified(8);
        for (int i = 1; i < fields.size(); ++i)
            text += fields[i].rightJustified(std::max(8, int(fields[i].size()) + 1));
        printOut(text);
    };
    // Only the first header row is printed, and the code relies on the sheet having at least one.
    line(matrix.header.front());
    for (const auto& cells : matrix.rows) {
        QStringList fields;
        for (const TableCell& cell : cells)
            fields << tableCellText(cell);
        line(fields);
    }
    // The files get completenessSheet, not the matrix printed above.
    writeTables(args, completenessSheet(result));
    return ExitOk;
}

// Sets or erases the reason why one pupil did not do one test in one year.
int exemptionCommand(const QStringList& argList)
{
    const Arguments args = Arguments::parse(argList, withDatabaseOptions({{QStringLiteral("pupil-id")},
                                                                          {QStringLiteral("year")},
                                                                          {QStringLiteral("test")},
                                                                          {QStringLiteral("reason")},
                                                                          {QStringLiteral("clear"), false}}));
    args.expectPositional(0, QString());
    const int year = yearOption(args);
    if (!args.has(QStringLiteral("pupil-id")))
        throw UsageError(QStringLiteral("Manjka --pupil-id N."));
    const int pupil = *args.integer(QStringLiteral("pupil-id"), 1, std::numeric_limits<int>::max());
    const QString test = args.required(QStringLiteral("test"));
    // Together with the check after it, exactly one of --reason and --clear must be given.
    args.exclusive({QStringLiteral("reason"), QStringLiteral("clear")});
    if (!args.has(QStringLiteral("reason")) && !args.has(QStringLiteral("clear")))
        throw UsageError(QStringLiteral("Podajte --reason RAZLOG (%1) ali --clear.")
                             .arg(exemptionReasons().join(QStringLiteral(", "))));
    // An empty reason stands for clearing; setExemption receives it as such.
    const QString reason =
        args.has(QStringLiteral("clear")) ? QString() : args.required(QStringLiteral("reason"));
    // The reason must match one of exemptionReasons exactly, since QStringList::contains compares
    // with case by default; this is checked before the database is opened.
    if (!reason.isEmpty() && !exemptionReasons().contains(reason))
        throw UsageError(QStringLiteral("Neznan razlog %1; mogoči so %2.")
                             .arg(reason, exemptionReasons().join(QStringLiteral(", "))));

    CliPrompter prompter;
    const std::unique_ptr<TDM> dm = openDatabase(args, prompter);
    // An invalid result of the query means no row matched, so the pupil is unknown.
    if (!scalar(dm->db(), QStringLiteral("SELECT 1 FROM T_UCENEC WHERE ID_UCENEC=:p1"),
                {{QStringLiteral(":p1"), pupil}})
             .isValid())
        throw AppError(QStringLiteral("Učenca z ID %1 ni v podatkovni bazi.").arg(pupil));
    // A false result is reported as there being no recorded reason to erase.
    if (!setExemption(*dm, pupil, year, test, reason))
        throw AppError(
            QStringLiteral("Za test %1 učenca %2 v letu %3/%4 ni vpisanega razloga; ni kaj zbrisati.")
                .arg(test.toUpper())
                .arg(pupil)
                .arg(year - 1)
                .arg(year));
    // The message follows the action: erased when the reason is empty, otherwise the test, pupil,
    // school year and new reason.
    printOut(reason.isEmpty() ? QStringLiteral("Razlog za test %1 učenca %2 v letu %3/%4 je zbrisan.")
                                    .arg(test.toUpper())
                                    .arg(pupil)
                                    .arg(year - 1)
                                    .arg(year)
                              : QStringLiteral("Test %1 učenca %2 v letu %3/%4: %5.")
                                    .arg(test.toUpper())
                                    .arg(pupil)
                                    .arg(year - 1)
                                    .arg(year)
                                    .arg(reason));
    return ExitOk;
}

} // namespace gibomer::cli

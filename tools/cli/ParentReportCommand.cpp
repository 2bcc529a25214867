// The reports for parents of a whole class, from the command line: one PDF
// with a page per pupil, or one PDF per pupil in a folder.
#include "Commands.h"

#include "analysis/ParentReportPdf.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "records/ClassRegister.h"

#include <QDir>

namespace gibomer::cli {

// Makes the parent reports of one class in one year, either all in one PDF or as separate files in
// a folder.
int parentReportCommand(const QStringList& argList)
{
    const Arguments args = Arguments::parse(argList, withDatabaseOptions({{QStringLiteral("year")},
                                                                          {QStringLiteral("grade")},
                                                                          {QStringLiteral("class")},
                                                                          {QStringLiteral("pdf")},
                                                                          {QStringLiteral("pdf-folder")}}));
    // No positional arguments are taken.
    args.expectPositional(0, QString());
    // --folder is the earlier name of --data: an output folder given so would become the data folder.
    if (args.has(QStringLiteral("folder")))
        throw UsageError(
            QStringLiteral("Mapo za poročila podajte z --pdf-folder MAPA (--folder je starejše ime "
                           "za --data, mapo s podatki)."));
    // All three selection options are checked before any is read, so the dereferences below read
    // given options. The second word is only the placeholder shown when the option is missing:
    // without --class the message is "Manjka --class ODDELEK."
    for (const auto& [option, value] : {std::pair{"year", "LETO"}, {"grade", "RAZRED"}, {"class", "ODDELEK"}})
        if (!args.has(QLatin1String(option)))
            throw UsageError(
                QStringLiteral("Manjka --%1 %2.").arg(QLatin1String(option), QLatin1String(value)));
    const int year = *args.integer(QStringLiteral("year"), ClassRegister::FirstYear, ClassRegister::LastYear);
    const int grade = *args.integer(QStringLiteral("grade"), 0, 99);
    const QString oddelek = args.required(QStringLiteral("class"));
    // Together with the check after it, exactly one of the two output forms must be given.
    args.exclusive({QStringLiteral("pdf"), QStringLiteral("pdf-folder")});
    if (!args.has(QStringLiteral("pdf")) && !args.has(QStringLiteral("pdf-folder")))
        throw UsageError(QStringLiteral("Podajte --pdf IZHOD.pdf ali --pdf-folder MAPA."));

    CliPrompter prompter;
    const std::unique_ptr<TDM> dm = openDatabase(args, prompter);
    // An empty result is an error: grade 5 with --class a is named as class 5.A.
    const std::vector<ParentReport> reports = classParentReports(*dm, year, grade, oddelek);
    if (reports.empty())
        throw AppError(QStringLiteral("Oddelek %1.%2 v šolskem letu %3/%4 nima učencev z rezultati.")
                           .arg(grade)
                           .arg(oddelek.toUpper())
                           .arg(year - 1)
                           .arg(year));
    // The single-PDF form returns here, and the page count it prints is the number of reports.
    if (args.has(QStringLiteral("pdf"))) {
        const QString path = args.required(QStringLiteral("pdf"));
        writeParentReportsPdf(path, reports);
        printOut(QStringLiteral("Zapisana poročila za starše (%1 strani) v %2")
                     .arg(reports.size())
                     .arg(QDir::toNativeSeparators(path)));
        return ExitOk;
    }
    const QString folder = args.required(QStringLiteral("pdf-folder"));
    // The folder form lists each file written, then the total and the folder.
    const FolderWritten written = writeParentReportFolder(folder, reports);
    for (const QString& file : written.files)
        printOut(QDir::toNativeSeparators(file));
    printOut(QStringLiteral("Zapisanih poročil za starše: %1 v mapi %2")
                 .arg(written.files.size())
                 .arg(QDir::toNativeSeparators(folder)));
    return ExitOk;
}

} // namespace gibomer::cli

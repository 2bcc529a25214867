// Scoring the stored results of chosen years again, as after the norm files changed.
#include "Commands.h"

#include "core/DataModule.h"
#include "core/Progress.h"
#include "records/ClassRegister.h"
#include "records/YearRescoring.h"

namespace gibomer::cli {

// Rescores the stored results of a range of school years given by --from and --to.
int rescore(const QStringList& argList)
{
    const Arguments args =
        Arguments::parse(argList, withDatabaseOptions({{QStringLiteral("from")}, {QStringLiteral("to")}}));
    args.expectPositional(0, QString());
    const QString from = QStringLiteral("from");
    if (!args.has(from))
        throw UsageError(QStringLiteral("Manjka --from LETO."));
    // --from is required; --to defaults to it, so --from alone rescores one year.
    const int fromYear = *args.integer(from, ClassRegister::FirstYear, ClassRegister::LastYear);
    const int toYear = args.integer(QStringLiteral("to"), ClassRegister::FirstYear, ClassRegister::LastYear)
                           .value_or(fromYear);
    // A range whose first year comes after its last is refused before the database is opened.
    if (!isUsableYearRange(fromYear, toYear))
        throw UsageError(
            QStringLiteral("Prvo leto (--from %1) je za zadnjim (--to %2).").arg(fromYear).arg(toYear));

    CliPrompter prompter;
    const std::unique_ptr<TDM> dm = openDatabase(args, prompter);
    // No progress is shown while the years are rescored.
    NoProgress progress;
    const YearRescoring result = rescoreYears(*dm, fromYear, toYear, progress);
    // When no result rows were rescored, the message says the range has none; otherwise it sums up
    // what was done.
    printOut(result.rows == 0 ? YearRescoringTexts::noResults(fromYear, toYear)
                              : YearRescoringTexts::done(fromYear, toYear, result));
    return ExitOk;
}

} // namespace gibomer::cli

// gibomer-cli check-data: the data check of the window "Preverjanje podatkov", as lines.
#include "Commands.h"

#include "core/DataModule.h"
#include "records/ClassRegister.h"
#include "records/DataCheck.h"

namespace gibomer::cli {

int checkData(const QStringList& argList)
{
    const Arguments args =
        Arguments::parse(argList, withDatabaseOptions({{QStringLiteral("from")}, {QStringLiteral("to")}}));
    args.expectPositional(0, QString());
    const std::optional<int> from =
        args.integer(QStringLiteral("from"), ClassRegister::FirstYear, ClassRegister::LastYear);
    const std::optional<int> to =
        args.integer(QStringLiteral("to"), ClassRegister::FirstYear, ClassRegister::LastYear);
    if (from && to && *from > *to)
        throw UsageError(
            QStringLiteral("Prvo leto (--from %1) je za zadnjim (--to %2).").arg(*from).arg(*to));

    CliPrompter prompter;
    const std::unique_ptr<TDM> dm = openDatabase(args, prompter);
    const DataCheckResult result = gibomer::checkData(*dm, from, to);
    if (!result.rulesProblem.isEmpty())
        printOut(result.rulesProblem + QStringLiteral(" Vrednosti niso preverjene."));
    for (const DataFinding& finding : result.findings)
        printOut(findingLine(finding));
    printOut(QStringLiteral("Najdenih zadev: %1").arg(result.findings.size()));
    return ExitOk;
}

} // namespace gibomer::cli

// Scoring the results of chosen years again, after a backup copy, all or nothing.
#include "records/YearRescoring.h"

#include "core/Backup.h"
#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/ImportLock.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Sql.h"
#include "records/ClassRegister.h"
#include "scoring/Rescoring.h"

#include <QDir>
#include <QRegularExpression>

namespace gibomer {

namespace {

// "leto 2024" or "leta 2019–2024".
QString yearsText(int fromYear, int toYear)
{
    return fromYear == toYear ? QStringLiteral("leto %1").arg(fromYear)
                              : QStringLiteral("leta %1–%2").arg(fromYear).arg(toYear);
}

// Closes the progress window however the work ends.
struct ProgressShown
{
    explicit ProgressShown(ProgressDisplay& progress) : display(progress) { display.show(); }
    ~ProgressShown() { display.close(); }
    ProgressDisplay& display;
};

} // namespace

const QString YearRescoringTexts::Caption = QStringLiteral("Ponovno izračunaj T-vrednosti");
const QString YearRescoringTexts::Prompt =
    QStringLiteral("Za katera leta meritev naj program znova izračuna T-vrednosti in XT iz vpisanih "
                   "rezultatov? Vpišite leto (2024) ali obdobje (2019-2024); šolsko leto 2023/2024 je "
                   "leto 2024.");
const QString YearRescoringTexts::NoGroups =
    QStringLiteral("V bazi ni še nobenega oddelka, zato ni kaj izračunati.");

QString YearRescoringTexts::badRange(const QString& typed)
{
    return QStringLiteral("»%1« ni leto ali obdobje. Vpišite leto (2024) ali prvo in zadnje leto, ločeni "
                          "z vezajem (2019-2024), med %2 in %3. Nič ni bilo spremenjeno.")
        .arg(typed)
        .arg(ClassRegister::FirstYear)
        .arg(ClassRegister::LastYear);
}

QString YearRescoringTexts::noResults(int fromYear, int toYear)
{
    return QStringLiteral("Za %1 ni vpisanih meritev. Nič ni bilo spremenjeno.")
        .arg(yearsText(fromYear, toYear));
}

QString YearRescoringTexts::done(int fromYear, int toYear, const YearRescoring& result)
{
    return QStringLiteral("T-vrednosti in XT za %1 so izračunane znova (število vrstic z meritvami: %2, od "
                          "tega spremenjenih: %3). Varnostna kopija baze pred izračunom: %4")
        .arg(yearsText(fromYear, toYear))
        .arg(result.rows)
        .arg(result.changed)
        .arg(QDir::toNativeSeparators(result.backup));
}

bool isUsableYearRange(int fromYear, int toYear)
{
    return fromYear >= ClassRegister::FirstYear && toYear <= ClassRegister::LastYear && fromYear <= toYear;
}

std::optional<std::pair<int, int>> parseYearRange(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{4})\\s*(?:[-–]\\s*(\\d{4})\\s*)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int fromYear = match.captured(1).toInt();
    const int toYear = match.hasCaptured(2) ? match.captured(2).toInt() : fromYear;
    if (!isUsableYearRange(fromYear, toYear))
        return std::nullopt;
    return std::pair{fromYear, toYear};
}

YearRescoring rescoreYears(TDM& dm, int fromYear, int toYear, ProgressDisplay& progress)
{
    if (!isUsableYearRange(fromYear, toYear))
        throw AppError(YearRescoringTexts::badRange(QStringLiteral("%1-%2").arg(fromYear).arg(toYear)));
    const ImportLock lock(dm);
    YearRescoring result;
    if (resultsRowsInYears(dm.db(), fromYear, toYear) == 0)
        return result;
    result.backup = backupBeforeReplacing(dm);
    progress.setUpperText(YearRescoringTexts::Caption);
    progress.setLowerText(QStringLiteral("Računam T-vrednosti za %1 ...").arg(yearsText(fromYear, toYear)));
    const ProgressShown shown(progress);
    Transaction transaction(dm.db());
    const RescoreSummary summary =
        rescoreYearResults(dm.db(), dm.folders(), dm.prompter(), fromYear, toYear, progress);
    transaction.commit();
    result.rows = summary.rows;
    result.changed = summary.changed;
    return result;
}

void askAndRescoreYears(TDM& dm, ProgressDisplay& progress)
{
    Prompter& prompter = dm.prompter();
    // The stored years, read and let go: an open statement would stop the backup copy.
    int first = 0;
    int last = 0;
    {
        QSqlQuery span =
            execSql(dm.db(), QStringLiteral("SELECT MIN(LETO_MERITVE), MAX(LETO_MERITVE) FROM T_MERITEV"));
        if (!span.next() || span.value(0).isNull())
            abortWithMessage(prompter, YearRescoringTexts::NoGroups);
        first = span.value(0).toInt();
        last = span.value(1).toInt();
    }
    const QString proposed =
        first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
    const std::optional<QString> typed =
        prompter.inputText(YearRescoringTexts::Caption, YearRescoringTexts::Prompt, proposed);
    if (!typed)
        return;
    const auto range = parseYearRange(*typed);
    if (!range)
        abortWithMessage(prompter, YearRescoringTexts::badRange(typed->trimmed()));
    const auto [fromYear, toYear] = *range;
    const YearRescoring result = rescoreYears(dm, fromYear, toYear, progress);
    prompter.message(result.rows == 0 ? YearRescoringTexts::noResults(fromYear, toYear)
                                      : YearRescoringTexts::done(fromYear, toYear, result));
}

} // namespace gibomer

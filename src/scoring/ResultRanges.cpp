// Raw results against the plausibility rules, and the texts that name them.
#include "scoring/ResultRanges.h"

#include "core/Errors.h"
#include "core/Folders.h"
#include "core/Formats.h"
#include "core/Prompter.h"
#include "core/TestTables.h"

#include <QFileInfo>

namespace gibomer {

namespace {

QString testTitle(int test)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(TestCodes[test]), QString::fromUtf8(TestNames[test]));
}

QString unitOf(int test)
{
    return QString::fromUtf8(TestUnits[test]);
}

} // namespace

LoadedRules loadPlausibilityRules(const Folders& folders)
{
    LoadedRules loaded;
    const QString path = folders.ownOrShipped(PlausibilityRules::fileName());
    if (!QFileInfo(path).isFile())
        return loaded;
    try {
        loaded.rules = PlausibilityRules::read(path);
    } catch (const AppError& error) {
        loaded.problem = error.message();
    }
    return loaded;
}

std::vector<OutOfRange> resultsOutOfRange(const PlausibilityRules& rules, int spol, int ageGroup,
                                          const TestValues& raw)
{
    std::vector<OutOfRange> found;
    const int sex = normSexSection(spol);
    const int age = ageGroup + 6;
    for (int test = 1; test <= TestCount; ++test) {
        if (!raw[test])
            continue;
        const PlausibilityRule* rule = rules.rule(sex, age, test);
        if (!rule)
            continue;
        const double value = *raw[test];
        if (!rule->hard.contains(value))
            found.push_back({test, value, Plausibility::Impossible, rule->hard});
        else if (!rule->soft.contains(value))
            found.push_back({test, value, Plausibility::Unusual, rule->soft});
    }
    return found;
}

QString valueWithUnit(int test, double value)
{
    return QStringLiteral("%1 (%2)").arg(formatGeneral(value), unitOf(test));
}

QString rangeText(const ValueRange& range)
{
    return formatGeneral(range.low) + QChar(0x2013) + formatGeneral(range.high);
}

QString outOfRangeText(const OutOfRange& finding)
{
    const QString code = QLatin1String(TestCodes[finding.test]);
    if (finding.level == Plausibility::Impossible)
        return QStringLiteral("%1 %2 ni mogoča (mogoče: %3)")
            .arg(code, valueWithUnit(finding.test, finding.value), rangeText(finding.range));
    return QStringLiteral("%1 %2 je nenavadna (običajno: %3)")
        .arg(code, valueWithUnit(finding.test, finding.value), rangeText(finding.range));
}

QString impossibleValueText(const OutOfRange& finding)
{
    const QString unit = unitOf(finding.test);
    const QString how = unit == QStringLiteral("št.") ? QStringLiteral("Vpišite jo kot število")
                                                      : QStringLiteral("Vpišite jo v enotah ") + unit;
    return QStringLiteral("%1: vrednost %2 ni mogoča. %3; mogoče so vrednosti od %4 do %5.")
        .arg(testTitle(finding.test), formatGeneral(finding.value), how, formatGeneral(finding.range.low),
             formatGeneral(finding.range.high));
}

QString unusualValueQuestion(const OutOfRange& finding)
{
    return QStringLiteral(
               "%1: vrednost %2 je nenavadna za učenca tega spola in starosti; običajne so vrednosti "
               "od %3 do %4 (enota %5). Ali je vrednost pravilna?")
        .arg(testTitle(finding.test), formatGeneral(finding.value), formatGeneral(finding.range.low),
             formatGeneral(finding.range.high), unitOf(finding.test));
}

void confirmPlausibleResults(const Folders& folders, Prompter& prompter, int spol, int ageGroup,
                             const TestValues& raw)
{
    const LoadedRules loaded = loadPlausibilityRules(folders);
    if (!loaded.problem.isEmpty()) {
        prompter.message(loaded.problem + QStringLiteral("\nRezultati niso preverjeni."));
        return;
    }
    const std::vector<OutOfRange> found = resultsOutOfRange(loaded.rules, spol, ageGroup, raw);
    // Every impossible value is named, before any question is asked.
    QStringList impossible;
    for (const OutOfRange& finding : found) {
        if (finding.level == Plausibility::Impossible)
            impossible << impossibleValueText(finding);
    }
    if (!impossible.isEmpty())
        abortWithMessage(prompter, impossible.join(QLatin1Char('\n')));
    for (const OutOfRange& finding : found) {
        if (!prompter.confirm(unusualValueQuestion(finding)))
            throw SilentAbort();
    }
}

QString pupilValueLine(const PupilValueOutOfRange& value)
{
    return QStringLiteral("%1, %2, %3: %4")
        .arg(value.pupil, value.className)
        .arg(value.year)
        .arg(outOfRangeText(value.finding));
}

QString outOfRangeReport(const QList<PupilValueOutOfRange>& values, qsizetype total, int shown)
{
    if (total <= 0)
        return {};
    QString text =
        QStringLiteral("Vrednosti zunaj razpona (shranjene so, kot so bile zapisane; preverite jih): %1")
            .arg(total);
    qsizetype listed = 0;
    for (; listed < values.size() && listed < shown; ++listed)
        text += QStringLiteral("\n  ") + pupilValueLine(values[listed]);
    if (total > listed)
        text += QStringLiteral("\n  ... in še %1 (vse so v oknu Pregledi → Preverjanje podatkov)")
                    .arg(total - listed);
    return text;
}

} // namespace gibomer

// The data check's queries and findings, and the correction of one value.
#include "records/DataCheck.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/Sql.h"
#include "core/TestTables.h"
#include "scoring/Rescoring.h"
#include "scoring/ResultScoring.h"
#include "scoring/TScore.h"

#include <QSqlQuery>
#include <QStringList>
#include <map>

namespace gibomer {

namespace {

// The joins used by the results check, the year subquery of pupilCondition and correctResultValue.
// They are inner joins, so a results row whose pupil or group is gone is never read here.
const QString ResultsFrom = QStringLiteral("FROM T_VREDNOST v\n"
                                           "JOIN T_UCENEC u ON u.ID_UCENEC=v.ID_UCENEC\n"
                                           "JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV\n");

// A missing end becomes a bound far outside any measurement year: from 2019 with no end checks
// 2019 onward. Each call appends :od and :do to params.
QString yearCondition(std::optional<int> from, std::optional<int> to, SqlParams& params)
{
    params.emplace_back(QStringLiteral(":od"), from.value_or(-1000000));
    params.emplace_back(QStringLiteral(":do"), to.value_or(1000000));
    return QStringLiteral("m.LETO_MERITVE BETWEEN :od AND :do");
}

// Surname first, each part trimmed. The outer trim removes the joining space when a part is empty:
// "NOVAK" with no first name stays "NOVAK".
QString pupilName(const QVariant& priimek, const QVariant& ime)
{
    return (priimek.toString().trimmed() + QLatin1Char(' ') + ime.toString().trimmed()).trimmed();
}

// Trimmed, so a group with an empty class label gives just the grade, such as "5".
QString className(const QVariant& razred, const QVariant& oddelek)
{
    return (razred.toString() + QLatin1Char(' ') + oddelek.toString()).trimmed();
}

// An empty birth date: none at all, or the empty date an import stores.
bool noBirthDate(const QVariant& rojstvo)
{
    // A date that does not parse, or one equal to serialEpoch(), counts as missing.
    const QDate date = birthDateFromField(rojstvo);
    return !date.isValid() || date == serialEpoch();
}

// A null, an empty text or text that does not convert gives nullopt, so those cases count as
// absent. A stored 0 stays a real value.
std::optional<double> number(const QVariant& value)
{
    if (value.isNull() || value.toString().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double n = value.toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

// Where each pupil was last seen in the years checked: their last class and year.
struct LastClass
{
    QString className;
    int year = 0;
};

// Reads every results row of the years checked, joined with its pupil and group, and appends
// range, NoNorm and MissingMotor findings in the query's order. It also records in lastClass where
// each pupil was last seen, for checkPupils.
void checkResults(TDM& dm, const PlausibilityRules& rules, std::optional<int> from, std::optional<int> to,
                  DataCheckResult& result, std::map<int, LastClass>& lastClass)
{
    QStringList columns{
        QStringLiteral("v.ID_VREDNOST"),  QStringLiteral("u.ID_UCENEC"), QStringLiteral("u.PRIIMEK"),
        QStringLiteral("u.IME"),          QStringLiteral("u.ROJSTVO"),   QStringLiteral("u.SPOL"),
        QStringLiteral("m.LETO_MERITVE"), QStringLiteral("m.RAZRED"),    QStringLiteral("m.ODDELEK"),
        QStringLiteral("m.VRSTA"),        QStringLiteral("v.XT")};
    // There are 11 fixed columns, then a raw value and its T-score for each test. Test t's raw
    // value is at 11+2(t-1) and its score right after, so test 1 uses 11 and 12 and test 2 uses 13
    // and 14.
    const int firstTest = int(columns.size());
    for (int test = 1; test <= TestCount; ++test) {
        const QString code = QString::fromLatin1(TestCodes[test]);
        columns << QStringLiteral("v.") + code << QStringLiteral("v.") + code + QLatin1Char('T');
    }
    SqlParams params;
    const QString where = yearCondition(from, to, params);
    // Sorted by year, grade, class and name, with the row ID breaking ties. Findings come out in
    // this order, and each pupil's last row read is from the latest year checked.
    QSqlQuery query =
        execSql(dm.db(),
                QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QLatin1Char('\n') + ResultsFrom +
                    QStringLiteral("WHERE ") + where +
                    QStringLiteral("\nORDER BY m.LETO_MERITVE,m.RAZRED,m.ODDELEK COLLATE SLOVENSKO,"
                                   "u.PRIIMEK COLLATE SLOVENSKO,u.IME COLLATE SLOVENSKO,v.ID_VREDNOST"),
                params);
    while (query.next()) {
        DataFinding base;
        base.resultsId = query.value(0).toInt();
        base.pupilId = query.value(1).toInt();
        base.pupil = pupilName(query.value(2), query.value(3));
        base.year = query.value(6).toInt();
        base.className = className(query.value(7), query.value(8));
        // Overwritten on every row, so after the loop it holds the pupil's latest year and, within
        // that year, the class that sorts last.
        lastClass[base.pupilId] = {base.className, base.year};

        TestValues raw;
        TestValues scores;
        for (int test = 1; test <= TestCount; ++test) {
            raw[test] = number(query.value(firstTest + 2 * (test - 1)));
            scores[test] = number(query.value(firstTest + 2 * (test - 1) + 1));
        }
        // The age group is built from the grade, the group's VRSTA, the birth date and the year,
        // the same inputs correctResultValue uses.
        const int ageGroup = normAgeGroup(query.value(7).toInt(), query.value(9).toInt(),
                                          birthDateFromField(query.value(4)), base.year);
        // Judged by the pupil's SPOL. Each value out of range gives its own finding, copied from
        // base with the level, test, value and range.
        for (const OutOfRange& out : resultsOutOfRange(rules, query.value(5).toInt(), ageGroup, raw)) {
            DataFinding f = base;
            f.kind = out.level == Plausibility::Impossible ? FindingKind::Impossible : FindingKind::Unusual;
            f.test = out.test;
            f.value = out.value;
            f.range = out.range;
            result.findings << f;
        }
        for (int test = 1; test <= TestCount; ++test) {
            // Needs both a raw value and a stored T-score of exactly 0. A null score is not
            // reported.
            if (raw[test] && scores[test] && *scores[test] == 0.0) {
                DataFinding f = base;
                f.kind = FindingKind::NoNorm;
                f.test = test;
                f.value = raw[test];
                result.findings << f;
            }
        }
        // Only rows with no XT are examined. Motor tests from FirstMotorTest on are counted, and
        // exactly one missing gives a finding naming it. None missing, or two or more, gives
        // nothing.
        if (query.value(10).isNull()) {
            int missing = 0;
            int missingTest = 0;
            for (int test = FirstMotorTest; test <= TestCount; ++test) {
                if (!raw[test]) {
                    ++missing;
                    missingTest = test;
                }
            }
            if (missing == 1) {
                DataFinding f = base;
                f.kind = FindingKind::MissingMotor;
                f.test = missingTest;
                result.findings << f;
            }
        }
    }
}

// The pupils of the years checked (every pupil when no year is given).
QString pupilCondition(std::optional<int> from, std::optional<int> to, SqlParams& params)
{
    // With no bound, the condition is always true and no parameters are added.
    if (!from && !to)
        return QStringLiteral("1=1");
    // Keeps pupils with at least one results row in the years checked; a pupil with none there is
    // left out.
    return QStringLiteral("u.ID_UCENEC IN (SELECT v.ID_UCENEC ") + ResultsFrom + QStringLiteral("WHERE ") +
           yearCondition(from, to, params) + QLatin1Char(')');
}

// Runs after checkResults, so its findings come after all results findings. withClass fills class
// and year from lastClass; a pupil without results in the years keeps year 0 and no class.
void checkPupils(TDM& dm, std::optional<int> from, std::optional<int> to, DataCheckResult& result,
                 const std::map<int, LastClass>& lastClass)
{
    SqlParams params;
    const QString where = pupilCondition(from, to, params);
    const auto withClass = [&](DataFinding f) {
        if (const auto it = lastClass.find(f.pupilId); it != lastClass.end()) {
            f.className = it->second.className;
            f.year = it->second.year;
        }
        return f;
    };
    QSqlQuery pupils = execSql(dm.db(),
                               QStringLiteral("SELECT u.ID_UCENEC,u.PRIIMEK,u.IME,u.ROJSTVO FROM T_UCENEC u\n"
                                              "WHERE ") +
                                   where +
                                   QStringLiteral("\nORDER BY u.PRIIMEK COLLATE SLOVENSKO,u.IME COLLATE "
                                                  "SLOVENSKO,u.ID_UCENEC"),
                               params);
    // Every pupil the condition selects is read, and the birth date is judged in code by
    // noBirthDate.
    while (pupils.next()) {
        if (!noBirthDate(pupils.value(3)))
            continue;
        DataFinding f;
        f.kind = FindingKind::NoBirthDate;
        f.pupilId = pupils.value(0).toInt();
        f.pupil = pupilName(pupils.value(1), pupils.value(2));
        result.findings << withClass(f);
    }

    // Same name keys and the same known birth date.
    SqlParams doubledParams;
    // A second params list is used because pupilCondition appends :od and :do again for this
    // query.
    const QString doubledWhere = pupilCondition(from, to, doubledParams);
    // A self-join on the name keys and the exact birth date. Each matching pair comes out twice,
    // once from each side, so both pupils get a finding. Pupils without a stored birth date are
    // never paired.
    QSqlQuery doubled = execSql(
        dm.db(),
        QStringLiteral("SELECT u.ID_UCENEC,u.PRIIMEK,u.IME,o.ID_UCENEC FROM T_UCENEC u\n"
                       "JOIN T_UCENEC o ON o.PRIIMEK_KLJUC=u.PRIIMEK_KLJUC AND o.IME_KLJUC=u.IME_KLJUC\n"
                       "  AND o.ROJSTVO=u.ROJSTVO AND o.ID_UCENEC<>u.ID_UCENEC\n"
                       "WHERE u.ROJSTVO IS NOT NULL AND u.ROJSTVO<>'' AND u.ROJSTVO<>'1899-12-30' AND ") +
            doubledWhere +
            QStringLiteral("\nORDER BY u.PRIIMEK COLLATE SLOVENSKO,u.IME COLLATE SLOVENSKO,u.ID_UCENEC,"
                           "o.ID_UCENEC"),
        doubledParams);
    // The rows of one pupil are adjacent, because u.ID_UCENEC follows the name in the ORDER BY.
    // Skipping repeats of the same id keeps the first row, the one with the lowest other ID.
    int shown = 0;
    while (doubled.next()) {
        const int id = doubled.value(0).toInt();
        if (id == shown)
            continue; // one line per pupil, naming the first look-alike
        shown = id;
        DataFinding f;
        f.kind = FindingKind::Doubled;
        f.pupilId = id;
        f.pupil = pupilName(doubled.value(1), doubled.value(2));
        f.otherPupilId = doubled.value(3).toInt();
        result.findings << withClass(f);
    }
}

} // namespace

// Loads the range rules first; any loading problem is kept in rulesProblem and the checks still
// run with rules.rules. Results are checked before pupils because checkPupils needs lastClass.
DataCheckResult checkData(TDM& dm, std::optional<int> fromYear, std::optional<int> toYear)
{
    DataCheckResult result;
    const LoadedRules rules = loadPlausibilityRules(dm.folders());
    result.rulesProblem = rules.problem;
    std::map<int, LastClass> lastClass;
    checkResults(dm, rules.rules, fromYear, toYear, result, lastClass);
    checkPupils(dm, fromYear, toYear, result, lastClass);
    return result;
}

QString findingKindText(FindingKind kind)
{
    switch (kind) {
    case FindingKind::Impossible:
        return QStringLiteral("ni mogoča");
    case FindingKind::Unusual:
        return QStringLiteral("nenavadna");
    case FindingKind::NoNorm:
        return QStringLiteral("ni norme");
    case FindingKind::MissingMotor:
        return QStringLiteral("ni XT");
    case FindingKind::NoBirthDate:
        return QStringLiteral("ni datuma rojstva");
    case FindingKind::Doubled:
        return QStringLiteral("podvojen učenec");
    }
    // Reached only for a value outside the enum.
    return {};
}

// Builds "pupil, class, year: text"; the class is left out when empty and the year when 0. For
// range findings it rebuilds an OutOfRange for outOfRangeText, using 0 and an empty ValueRange
// when either is missing.
QString findingLine(const DataFinding& f)
{
    QString where = f.pupil;
    if (!f.className.isEmpty())
        where += QStringLiteral(", ") + f.className;
    if (f.year > 0)
        where += QStringLiteral(", %1").arg(f.year);
    // Empty when there is no test, so TestCodes is not read for a pupil finding.
    const QString code = f.test > 0 ? QString::fromLatin1(TestCodes[f.test]) : QString();
    switch (f.kind) {
    case FindingKind::Impossible:
    case FindingKind::Unusual:
        return where + QStringLiteral(": ") +
               outOfRangeText(
                   {f.test, f.value.value_or(0),
                    f.kind == FindingKind::Impossible ? Plausibility::Impossible : Plausibility::Unusual,
                    f.range.value_or(ValueRange{})});
    case FindingKind::NoNorm:
        return where + QStringLiteral(": %1 %2 ima T-vrednost 0 (za to vrednost ni norme)")
                           .arg(code, valueWithUnit(f.test, f.value.value_or(0)));
    case FindingKind::MissingMotor:
        return where + QStringLiteral(": ni XT, ker manjka rezultat %1 (%2)")
                           .arg(code, QString::fromUtf8(TestNames[f.test]));
    case FindingKind::NoBirthDate:
        return where + QStringLiteral(": ni datuma rojstva (starost in T-vrednosti so lahko napačne)");
    case FindingKind::Doubled:
        return where + QStringLiteral(": enak priimek, ime in datum rojstva ima tudi učenec št. %1")
                           .arg(f.otherPupilId);
    }
    return where;
}

QString findingTestText(const DataFinding& f)
{
    // A test of 0 (pupil findings) gives an empty cell.
    if (f.test <= 0)
        return {};
    return QStringLiteral("%1 (%2)").arg(QLatin1String(TestCodes[f.test]),
                                         QString::fromUtf8(TestUnits[f.test]));
}

QString findingDetailText(const DataFinding& f)
{
    if (f.range)
        return (f.kind == FindingKind::Impossible ? QStringLiteral("mogoče: ")
                                                  : QStringLiteral("običajno: ")) +
               rangeText(*f.range);
    // Without a range, the detail is findingLine without its "pupil, class, year" prefix. section
    // keeps everything after the first ": ", so later colons stay in the text.
    return findingLine(f).section(QStringLiteral(": "), 1);
}

// One row per finding, in order. Empty texts, year 0, no value and pupil ID 0 give empty cells.
// Year and pupil ID are written with 0 decimals and the value with -1.
TableSheet dataCheckSheet(const DataCheckResult& result)
{
    TableSheet sheet;
    sheet.name = QStringLiteral("Preverjanje");
    sheet.title = QStringLiteral("Preverjanje podatkov: najdenih zadev %1").arg(result.findings.size());
    sheet.header.push_back({QStringLiteral("Zadeva"), QStringLiteral("Učenec"), QStringLiteral("Oddelek"),
                            QStringLiteral("Leto"), QStringLiteral("Test"), QStringLiteral("Vrednost"),
                            QStringLiteral("Razpon / opis"), QStringLiteral("Št. učenca")});
    const auto text = [](const QString& t) { return t.isEmpty() ? TableCell{} : TableCell{t}; };
    for (const DataFinding& f : result.findings) {
        sheet.rows.push_back({text(findingKindText(f.kind)), text(f.pupil), text(f.className),
                              f.year > 0 ? TableCell{f.year, 0} : TableCell{}, text(findingTestText(f)),
                              f.value ? TableCell{*f.value, -1} : TableCell{}, text(findingDetailText(f)),
                              f.pupilId > 0 ? TableCell{f.pupilId, 0} : TableCell{}});
    }
    // The rules problem is added as a note under the table only when one was reported.
    if (!result.rulesProblem.isEmpty())
        sheet.notes << result.rulesProblem + QStringLiteral(" Vrednosti niso preverjene.");
    return sheet;
}

// Reads the row's pupil and group data, judges the new value against the ranges, then writes it
// and rescores the row. rescoreResultsRow runs before commit, so the value and its scores are
// committed together. test must be 1..TestCount, since it indexes TestCodes and names the column
// in the UPDATE.
void correctResultValue(TDM& dm, int resultsId, int test, std::optional<double> value)
{
    QSqlQuery row = execSql(dm.db(),
                            QStringLiteral("SELECT u.SPOL,u.ROJSTVO,m.RAZRED,m.VRSTA,m.LETO_MERITVE\n") +
                                ResultsFrom + QStringLiteral("WHERE v.ID_VREDNOST=:p1"),
                            {{QStringLiteral(":p1"), resultsId}});
    // The row was deleted after the findings were made.
    if (!row.next())
        throw AppError(QStringLiteral("Vrstice z rezultati ni več v bazi."));
    // Emptying a value skips the range check; there is nothing to judge.
    if (value) {
        // Only the corrected value is judged: others of the row stay as they are.
        TestValues corrected;
        corrected[test] = value;
        const int ageGroup = normAgeGroup(row.value(2).toInt(), row.value(3).toInt(),
                                          birthDateFromField(row.value(1)), row.value(4).toInt());
        confirmPlausibleResults(dm.folders(), dm.prompter(), row.value(0).toInt(), ageGroup, corrected);
    }
    const QString code = QString::fromLatin1(TestCodes[test]);
    Transaction transaction(dm.db());
    // Corrected by hand: the row follows the hand-entry rule from now on.
    execSql(dm.db(),
            QStringLiteral("UPDATE T_VREDNOST SET %1=:v, VNOS=%2 WHERE ID_VREDNOST=:p1")
                .arg(code)
                .arg(int(ResultsRoad::Hand)),
            {{QStringLiteral(":v"), value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double))},
             {QStringLiteral(":p1"), resultsId}});
    rescoreResultsRow(dm.db(), dm.folders(), dm.prompter(), resultsId);
    transaction.commit();
}

} // namespace gibomer

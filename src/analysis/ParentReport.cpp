// The values of the report for parents, read from one pupil's results rows,
// the stored reasons for tests not done and the evaluation bands.
#include "analysis/ParentReport.h"

#include "analysis/ClassOverview.h"
#include "analysis/Exemptions.h"
#include "analysis/PercentBetter.h"
#include "analysis/Report.h"
#include "analysis/ScoreBands.h"
#include "core/DataModule.h"
#include "core/Dataset.h"
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/ResultTable.h"
#include "core/Sql.h"
#include "core/TextKeys.h"
#include "scoring/NormFiles.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <string_view>

namespace gibomer {

namespace {

// The texts below convert from these stored units; a change of unit must
// change them too.
constexpr bool unitsAre(std::array<std::string_view, TestCount + 1> expected)
{
    // Index 0 is an empty slot in both arrays, so only 1..TestCount are compared. Being constexpr,
    // the check runs while compiling.
    for (int i = 1; i <= TestCount; ++i)
        if (expected[size_t(i)] != std::string_view(TestUnits[size_t(i)]))
            return false;
    return true;
}
// Compilation stops here if any stored unit in TestUnits differs, because parentResultText divides
// by 10 and picks nouns according to these units.
static_assert(unitsAre({"", "mm", "0,1 kg", "mm", "št.", "cm", "0,1 s", "št.", "cm", "s", "0,1 s", "s"}));

const QChar Nbsp(0x00A0); // keeps a number on the line of its unit

QString withUnit(const QString& number, const char* unit)
{
    return number + Nbsp + QString::fromUtf8(unit);
}

// Whole numbers without decimals, anything else with one.
QString wholeOrTenth(double value)
{
    // 12.0 gives "12" and 12.3 is written with one decimal.
    return value == std::round(value) ? formatFixed(value, 0) : formatFixed(value, 1);
}

// A count with the noun in the form Slovenian asks for after it.
QString countText(double value, const std::array<const char*, 4>& forms)
{
    // A fractional count uses the fourth form with one decimal. Whole counts pick the form from
    // the last two digits: 101 gives forms[0], 102 gives forms[1], 104 gives forms[2], and 21 or
    // 11 gives forms[3]. abs keeps negative values on the same rule.
    if (value != std::round(value))
        return withUnit(formatFixed(value, 1), forms[3]);
    const long n = std::lround(std::abs(value)) % 100;
    const char* form = n == 1 ? forms[0] : n == 2 ? forms[1] : (n == 3 || n == 4) ? forms[2] : forms[3];
    return withUnit(formatFixed(value, 0), form);
}

QString minutesAndSeconds(double seconds)
{
    // Rounds to whole seconds first: 59.6 becomes 60 and is shown as "1 min". 125.4 becomes 125,
    // which is "2 min 5 s". Exactly 120 drops the seconds part.
    const long whole = std::lround(seconds);
    if (whole < 60)
        return withUnit(QString::number(whole), "s");
    const QString minutes = withUnit(QString::number(whole / 60), "min");
    return whole % 60 == 0 ? minutes
                           : minutes + QLatin1Char(' ') + withUnit(QString::number(whole % 60), "s");
}

QString capitalised(const QString& text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// The stored reason said as what happened.
QString reasonText(const QString& reason)
{
    // "poškodba" and any other text pass through unchanged.
    if (reason == QLatin1String("opravičen"))
        return QStringLiteral("opravičilo");
    if (reason == QLatin1String("odsoten"))
        return QStringLiteral("odsotnost");
    return reason;
}

// One stored results row of the pupil. An optional stays empty where finiteNumber gives no value.
struct YearRow
{
    int year = 0;
    int grade = 0;
    QString oddelek;
    std::array<std::optional<double>, TestCount + 1> raw{};
    std::array<std::optional<double>, TestCount + 1> t{};
    std::optional<double> xt;
};

// Every results row of the pupil up to the year, by year and then as stored.
std::vector<YearRow> rowsOfPupil(TDM& dm, int pupil, int lastYear)
{
    // Column order is year, grade, oddelek, XT, then each test's raw value and T-score. The loop
    // below reads test i at 4+2(i-1) and 5+2(i-1), so test 3 is at columns 8 and 9.
    QString sql = QStringLiteral("SELECT m.LETO_MERITVE,m.RAZRED,m.ODDELEK,v.XT");
    for (int i = 1; i <= TestCount; ++i)
        sql += QStringLiteral(",v.%1,v.%1T").arg(QLatin1String(TestCodes[size_t(i)]));
    sql += QStringLiteral(" FROM T_VREDNOST v JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV"
                          " WHERE v.ID_UCENEC=:p1 AND m.LETO_MERITVE<=:p2"
                          " ORDER BY m.LETO_MERITVE,v.ID_VREDNOST");
    QSqlQuery query =
        execSql(dm.db(), sql, {{QStringLiteral(":p1"), pupil}, {QStringLiteral(":p2"), lastYear}});
    std::vector<YearRow> rows;
    while (query.next()) {
        YearRow row;
        row.year = query.value(0).toInt();
        row.grade = query.value(1).toInt();
        row.oddelek = query.value(2).toString().trimmed();
        row.xt = finiteNumber(query.value(3));
        for (int i = 1; i <= TestCount; ++i) {
            row.raw[size_t(i)] = finiteNumber(query.value(4 + 2 * (i - 1)));
            row.t[size_t(i)] = finiteNumber(query.value(5 + 2 * (i - 1)));
        }
        rows.push_back(row);
    }
    return rows;
}

// Three outcomes. With no raw value, only "not measured" is shown, plus the reason if one is
// stored. With a raw value but no T-score above 0, the line says no score. Otherwise the line gets
// a band, and a comparison text only when the bands were read without error and are not empty.
ParentLine testLine(int test, const YearRow& row, const QString& reason, const EvaluationBands& bands)
{
    ParentLine line;
    line.name = capitalised(QString::fromUtf8(TestNames[size_t(test)]));
    const std::optional<double>& raw = row.raw[size_t(test)];
    if (!raw) {
        line.result = reason.isEmpty() ? QStringLiteral("ni izmerjeno")
                                       : QStringLiteral("ni izmerjeno: ") + reasonText(reason);
        return line;
    }
    line.result = parentResultText(test, *raw);
    const std::optional<double>& t = row.t[size_t(test)];
    if (!t || *t <= 0) {
        line.band = QStringLiteral("ni ocene");
        line.comparison = QStringLiteral("za to starost ni podatkov o vrstnikih");
        return line;
    }
    // The T-score is rounded before use, so 54.6 is read as 55 for both the band and the
    // percentile.
    const int score = int(std::lround(*t));
    line.score = QString::number(score);
    const bool haveBands = !bands.readError && !bands.t.empty();
    if (test < FirstMotorTest) {
        // A body measure is neither better nor worse: band and percentile say
        // where the measure itself lies, so for the skinfold (whose T-score
        // falls as it thickens) they are read from the other side.
        const bool falls = scoreFallsWithValue(test);
        // A skinfold score of 30 takes the band of 70. Body measures get no colourBand; only motor
        // tests below are coloured.
        line.band = scoreBandName(*scoreBand(falls ? 100 - score : score));
        if (haveBands) {
            const double below = percentBelow(bands.t, score);
            line.comparison = percentileText(falls ? 100.0 - below : below);
        }
        return line;
    }
    line.colourBand = scoreBand(score);
    line.band = scoreBandName(*line.colourBand);
    if (haveBands)
        line.comparison = betterThanText(percentBelow(bands.t, score));
    return line;
}

// An absent XT, or one of 0 or less, gives "not computed". Otherwise the score is shown with one
// decimal and the band is taken from the unrounded XT.
ParentLine overallLine(const std::optional<double>& xt, const EvaluationBands& bands)
{
    ParentLine line;
    line.name = QStringLiteral("Skupni gibalni rezultat");
    if (!xt || *xt <= 0) {
        line.result = QStringLiteral("ni izračunan");
        line.comparison = QStringLiteral("izračuna se, ko so opravljeni vsi gibalni testi");
        return line;
    }
    line.score = formatFixed(*xt, 1);
    line.colourBand = scoreBand(xt);
    line.band = scoreBandName(*line.colourBand);
    // Read at the whole score, as the class overview and the charts' axes do.
    if (!bands.readError && !bands.xt.empty())
        line.comparison = betterThanText(percentBelow(bands.xt, double(std::lround(*xt))));
    return line;
}

// Returns empty when the settings dataset is closed or empty, or has no NAZIV field.
QString schoolName(TDM& dm)
{
    Dataset& settings = dm.A_NASTAVITVE();
    if (settings.isOpen() && !settings.isEmpty() && settings.hasField(QStringLiteral("NAZIV")))
        return settings.field(QStringLiteral("NAZIV")).toString().trimmed();
    return {};
}

} // namespace

// Tests 1, 2, 6 and 10 are stored in tenths and divided by 10, so 325 for test 2 becomes 32.5 kg.
// Test 11 is turned into minutes and seconds. A test number outside 1..11 falls back to
// formatGeneral.
QString parentResultText(int test, double raw)
{
    switch (test) {
    case 1:
        return withUnit(formatFixed(raw / 10.0, 1), "cm");
    case 2:
        return withUnit(formatFixed(raw / 10.0, 1), "kg");
    case 3:
        return withUnit(wholeOrTenth(raw), "mm");
    case 4:
        return countText(raw, {"dotik", "dotika", "dotiki", "dotikov"});
    case 5:
    case 8:
        return withUnit(wholeOrTenth(raw), "cm");
    case 6:
    case 10:
        return withUnit(formatFixed(raw / 10.0, 1), "s");
    case 7:
        return countText(raw, {"dvig", "dviga", "dvigi", "dvigov"});
    case 9:
        return withUnit(wholeOrTenth(raw), "s");
    case 11:
        return minutesAndSeconds(raw);
    default:
        return formatGeneral(raw);
    }
}

// The share is rounded and clamped in words: 0.4 becomes "less than 1", and 99.6 rounds to 100,
// which becomes "more than 99".
QString betterThanText(double percentBelow)
{
    const long n = std::lround(percentBelow);
    const QString share = n < 1    ? QStringLiteral("manj kot 1")
                          : n > 99 ? QStringLiteral("več kot 99")
                                   : QString::number(n);
    return QStringLiteral("boljši od %1%2% vrstnikov istega spola in starosti").arg(share).arg(Nbsp);
}

// Same rounding and clamping as betterThanText, but phrased as a percentile.
QString percentileText(double percentBelow)
{
    const long n = std::lround(percentBelow);
    if (n < 1)
        return QStringLiteral("pod 1. percentilom med vrstniki istega spola in starosti");
    if (n > 99)
        return QStringLiteral("nad 99. percentilom med vrstniki istega spola in starosti");
    return QStringLiteral("%1. percentil med vrstniki istega spola in starosti").arg(n);
}

// Only names written entirely in capitals are recased, after simplified() collapses the
// whitespace. "NOVAK-KRANJC" becomes "Novak-Kranjc" and "O'BRIEN" becomes "O'Brien", because a
// capital follows a space, hyphen or apostrophe. Mixed-case names are returned as given.
QString nameCase(const QString& name)
{
    const QString trimmed = name.simplified();
    if (trimmed != trimmed.toUpper() || trimmed == trimmed.toLower())
        return trimmed; // mixed case is kept; no letters at all either
    QString result = trimmed.toLower();
    bool start = true;
    for (QChar& c : result) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('\'');
    }
    return result;
}

// Throws AppError when the pupil is not in T_UCENEC or has no row in the year. The display name is
// given name then surname; the file name is the reverse.
ParentReport parentReport(TDM& dm, int pupil, int year, std::optional<int> grade, const QString& oddelek)
{
    QSqlQuery person =
        execSql(dm.db(), QStringLiteral("SELECT PRIIMEK,IME FROM T_UCENEC WHERE ID_UCENEC=:p1"),
                {{QStringLiteral(":p1"), pupil}});
    if (!person.next())
        throw AppError(QStringLiteral("Učenca z ID %1 ni v podatkovni bazi.").arg(pupil));
    ParentReport report;
    report.pupilId = pupil;
    const QString priimek = nameCase(person.value(0).toString());
    const QString ime = nameCase(person.value(1).toString());
    report.name = (ime + QLatin1Char(' ') + priimek).trimmed();
    report.fileName = (priimek + QLatin1Char(' ') + ime).trimmed();
    report.year = year;
    report.printedOn = QDate::currentDate();
    report.schoolName = schoolName(dm);

    const std::vector<YearRow> rows = rowsOfPupil(dm, pupil, year);
    // The row of the year: the last one of the asked group, else the last stored.
    const YearRow* current = nullptr;
    const YearRow* ofGroup = nullptr;
    for (const YearRow& row : rows) {
        if (row.year != year)
            continue;
        current = &row;
        if (grade && row.grade == *grade && textKey(row.oddelek) == textKey(oddelek))
            ofGroup = &row;
    }
    if (ofGroup)
        current = ofGroup;
    // The school year is written as year-1/year, so 2024 appears as 2023/2024.
    if (!current)
        throw AppError(QStringLiteral("%1 v šolskem letu %2/%3 nima rezultatov.")
                           .arg(report.name)
                           .arg(year - 1)
                           .arg(year));
    report.grade = current->grade;
    report.oddelek = current->oddelek;

    const EvaluationBands bands = readEvaluationBands(dm.A_VREDNOTENJE());
    const YearExemptions reasons = exemptionsOfYear(dm, year);
    for (int i = 1; i <= TestCount; ++i) {
        // Reasons are keyed by pupil and test number, the same numbering the tests array uses.
        const auto reason = reasons.find({pupil, i});
        report.tests[size_t(i)] =
            testLine(i, *current, reason == reasons.end() ? QString() : reason->second, bands);
    }
    report.overall = overallLine(current->xt, bands);

    // The history keeps one entry per year, filled from that year's last row, except that the
    // report's own year always shows the chosen row. The distinct years are collected in order for
    // the check of default norms.
    std::vector<int> years;
    for (const YearRow& row : rows) {
        const YearRow& shown = row.year == year ? *current : row;
        if (!report.years.empty() && report.years.back().year == row.year)
            report.years.back() = {shown.year, shown.grade, shown.xt}; // the last row of a year counts
        else
            report.years.push_back({shown.year, shown.grade, shown.xt});
        if (years.empty() || years.back() != row.year)
            years.push_back(row.year);
    }
    if (defaultNormsInUse(dm.folders(), years))
        report.normNotice = defaultNormsNotice();
    return report;
}

// Each pupil id gets one report, even when the overview lists it twice. Passing the overview's
// oddelek lets parentReport choose that class's row.
std::vector<ParentReport> classParentReports(TDM& dm, int year, int grade, const QString& oddelek)
{
    const ClassOverview overview = classOverview(dm, year, grade, oddelek);
    std::vector<ParentReport> reports;
    QSet<int> done;
    for (const OverviewPupil& p : overview.pupils) {
        if (done.contains(p.id))
            continue;
        done.insert(p.id);
        reports.push_back(parentReport(dm, p.id, year, grade, overview.oddelek));
    }
    return reports;
}

// Returns the highest rounded year among rows that have a year and at least one non-null
// ReportValueColumns value. Returns nullopt when there is no LETO_MERITVE column or no such row.
std::optional<int> latestResultYear(const ResultTable& analysis)
{
    const int yearColumn = analysis.fieldIndex(QStringLiteral("LETO_MERITVE"));
    std::optional<int> latest;
    if (yearColumn < 0)
        return latest;
    for (int r = 0; r < analysis.rowCount(); ++r) {
        const QVariant year = analysis.value(r, yearColumn);
        if (year.isNull())
            continue;
        bool any = false;
        for (const char* name : ReportValueColumns) {
            const int column = analysis.fieldIndex(QString::fromLatin1(name));
            any = any || (column >= 0 && !analysis.value(r, column).isNull());
        }
        if (any && (!latest || qRound(year.toDouble()) > *latest))
            latest = qRound(year.toDouble());
    }
    return latest;
}

} // namespace gibomer

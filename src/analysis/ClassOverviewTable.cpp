// The class overview and the completeness laid out as tables.
#include "analysis/ClassOverviewTable.h"

#include "analysis/ScoreBands.h"
#include "core/Formats.h"

namespace gibomer {

namespace {

// Columns before the tests: identifier, surname, name, class, sex, age.
constexpr int LeadColumns = 6;

TableCell number(const std::optional<double>& value, int decimals = -1)
{
    // A missing value gives an empty cell; decimals passes to the cell unchanged.
    return value ? TableCell{*value, decimals} : TableCell{};
}

// A T-score (or XT) with the colour of its band.
TableCell score(const std::optional<double>& value, int decimals)
{
    TableCell cell = number(value, decimals);
    // The background is set only when scoreBand yields a band; otherwise the cell keeps its
    // default.
    if (const auto band = scoreBand(value))
        cell.background = scoreBandColour(*band);
    return cell;
}

TableCell count(int value)
{
    return TableCell{value, 0};
}

QString schoolYearText(int year)
{
    // schoolYearText(2024) gives "2023/2024", the school year named by its ending year.
    return QStringLiteral("%1/%2").arg(year - 1).arg(year);
}

QString testCode(int test)
{
    return QString::fromLatin1(TestCodes[test]);
}

} // namespace

QString classOverviewTitle(const ClassOverview& overview)
{
    // Without a class label the group is the whole grade, as in "7. razred". With a label it is
    // the grade and label joined, as in "7.A".
    const QString group = overview.oddelek.isEmpty()
                              ? QStringLiteral("%1. razred").arg(overview.grade)
                              : QStringLiteral("%1.%2").arg(overview.grade).arg(overview.oddelek);
    return QStringLiteral("Pregled oddelka %1, šolsko leto %2").arg(group, schoolYearText(overview.year));
}

QString percentTestedText(int tested, int missing)
{
    const std::optional<double> percent = percentTested(tested, missing);
    // Nothing due gives an empty text rather than a percentage. Otherwise the text is the
    // percentage with one decimal followed by " %".
    return percent ? formatFixed(*percent, 1) + QStringLiteral(" %") : QString();
}

TableSheet classOverviewSheet(const ClassOverview& overview)
{
    TableSheet sheet;
    sheet.name = QStringLiteral("Pregled oddelka");
    sheet.title = classOverviewTitle(overview);
    // The six lead titles match LeadColumns. Each test then takes two columns, raw then T, and XT
    // and its percentage close the row.
    QStringList heading = {QStringLiteral("ID"),      QStringLiteral("Priimek"), QStringLiteral("Ime"),
                           QStringLiteral("Oddelek"), QStringLiteral("Spol"),    QStringLiteral("Starost")};
    for (int i = 1; i <= TestCount; ++i)
        heading << QStringLiteral("%1 (%2)").arg(testCode(i), QString::fromUtf8(TestUnits[i]))
                << QStringLiteral("%1 T").arg(testCode(i));
    heading << QStringLiteral("XT") << QStringLiteral("% boljših XT");
    sheet.header.push_back(heading);

    for (const OverviewPupil& p : overview.pupils) {
        std::vector<TableCell> row = {TableCell{p.id, 0},
                                      {p.priimek},
                                      {p.ime},
                                      {QStringLiteral("%1.%2").arg(p.razred).arg(p.oddelek)},
                                      {p.spol == 1 ? QStringLiteral("Ž") : QStringLiteral("M")},
                                      p.age ? TableCell{*p.age, 0} : TableCell{}};
        for (int i = 1; i <= TestCount; ++i) {
            const OverviewCell& cell = p.tests[i];
            // An exempt test shows its reason in the raw column, while a missing test shows an
            // empty cell, so the two stay apart.
            row.push_back(cell.exempt() ? TableCell{cell.exemption} : number(cell.raw));
            row.push_back(score(cell.t, 0));
        }
        row.push_back(score(p.xt, 2));
        // The percentage text from the bands is parsed back into a number cell with one decimal.
        row.push_back(number(parseNumber(p.xtPercentBetter), 1));
        sheet.rows.push_back(row);
    }

    // The summary: raw statistics under the raw values, T-score statistics
    // under the T-scores, XT's under XT; counts under the raw values.
    struct Line
    {
        const char* label;
        std::optional<double> TestSummary::*raw;
        std::optional<double> TestSummary::*score;
        int TestSummary::*counted;
    };
    // Statistic lines name both a raw and a T member and leave counted null. Count lines name only
    // counted, which the loop checks first, so their null raw and score members are never used.
    const Line lines[] = {{"Povprečje", &TestSummary::average, &TestSummary::averageT, nullptr},
                          {"Mediana", &TestSummary::median, &TestSummary::medianT, nullptr},
                          {"Izmerjenih", nullptr, nullptr, &TestSummary::tested},
                          {"Manjka", nullptr, nullptr, &TestSummary::missing},
                          {"Opravičenih", nullptr, nullptr, &TestSummary::exempt}};
    // An empty row separates the pupils from the summary.
    sheet.rows.push_back({});
    for (const Line& line : lines) {
        // Each summary line starts with the six lead cells empty, and its label goes in the second
        // one, under Priimek.
        std::vector<TableCell> row(LeadColumns);
        row[1] = TableCell{QString::fromUtf8(line.label)};
        for (int i = 1; i <= TestCount; ++i) {
            const TestSummary& s = overview.tests[i];
            if (line.counted) {
                // A count sits under the raw value with the T column left empty, so every line
                // keeps two cells per test.
                row.push_back(count(s.*line.counted));
                row.push_back({});
            } else {
                row.push_back(number(s.*line.raw, 1));
                row.push_back(number(s.*line.score, 1));
            }
        }
        // Under XT, a count line shows its count and a statistic line shows XT's average or median
        // with two decimals. Nothing is placed under the percentage column.
        row.push_back(line.counted ? count(overview.xt.*line.counted) : number(overview.xt.*line.raw, 2));
        sheet.rows.push_back(row);
    }
    return sheet;
}

TableSheet completenessSheet(const Completeness& completeness)
{
    TableSheet sheet;
    sheet.name = QStringLiteral("Popolnost");
    sheet.title = QStringLiteral("Popolnost meritev, šolsko leto %1").arg(schoolYearText(completeness.year));
    sheet.header.push_back({QStringLiteral("Razred"), QStringLiteral("Oddelek"), QStringLiteral("Učencev"),
                            QStringLiteral("Test"), QStringLiteral("Izmerjenih"), QStringLiteral("Manjka"),
                            QStringLiteral("Opravičenih"), QStringLiteral("% izmerjenih")});
    // Each class gives TestCount lines, one per test, plus a "vsi testi" line with its totals over
    // all tests. The pupil count repeats on every line.
    const auto addRows = [&](const CompletenessRow& c, const TableCell& razred, const QString& oddelek) {
        const auto line = [&](const QString& test, int tested, int missing, int exempt) {
            sheet.rows.push_back({razred,
                                  {oddelek},
                                  count(c.pupils),
                                  {test},
                                  count(tested),
                                  count(missing),
                                  count(exempt),
                                  number(percentTested(tested, missing), 1)});
        };
        for (int i = 1; i <= TestCount; ++i)
            line(testCode(i), c.tests[i].tested, c.tests[i].missing, c.tests[i].exempt);
        line(QStringLiteral("vsi testi"), c.tested, c.missing, c.exempt);
    };
    for (const CompletenessRow& c : completeness.classes)
        addRows(c, count(c.razred), c.oddelek);
    // The school total closes the sheet, with "šola" as its grade and no class label.
    addRows(completeness.total, TableCell{QStringLiteral("šola")}, QString());
    return sheet;
}

TableSheet completenessMatrix(const Completeness& completeness)
{
    TableSheet sheet;
    sheet.name = QStringLiteral("Popolnost");
    sheet.title =
        QStringLiteral("Odstotek izmerjenih, šolsko leto %1").arg(schoolYearText(completeness.year));
    QStringList heading = {QStringLiteral("Oddelek"), QStringLiteral("Učencev")};
    for (int i = 1; i <= TestCount; ++i)
        heading << testCode(i);
    heading << QStringLiteral("Vsi testi") << QStringLiteral("Izmerjenih") << QStringLiteral("Manjka")
            << QStringLiteral("Opravičenih");
    sheet.header.push_back(heading);
    const auto addRow = [&](const QString& name, const CompletenessRow& c) {
        // Each class gets one row: the percentage tested per test, the percentage over all tests,
        // then the three counts.
        std::vector<TableCell> row = {{name}, count(c.pupils)};
        for (int i = 1; i <= TestCount; ++i)
            row.push_back(number(percentTested(c.tests[i].tested, c.tests[i].missing), 1));
        row.push_back(number(percentTested(c.tested, c.missing), 1));
        row.push_back(count(c.tested));
        row.push_back(count(c.missing));
        row.push_back(count(c.exempt));
        sheet.rows.push_back(row);
    };
    for (const CompletenessRow& c : completeness.classes)
        addRow(QStringLiteral("%1.%2").arg(c.razred).arg(c.oddelek), c);
    addRow(QStringLiteral("Šola"), completeness.total);
    return sheet;
}

} // namespace gibomer

// The ranking statement, its filter lists and its clipboard text.
#include "records/Ranking.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/Prompter.h"
#include "core/TestTables.h"
#include "core/TextKeys.h"

#include <QSqlQuery>
#include <algorithm>

namespace gibomer {

namespace {

// Every results row is kept, even one whose pupil or class-year group is
// missing: the joins start from T_VREDNOST.
const char* const RankingFrom =
    "FROM T_VREDNOST LEFT JOIN T_UCENEC ON T_UCENEC.ID_UCENEC = T_VREDNOST.ID_UCENEC "
    "LEFT JOIN T_MERITEV ON T_MERITEV.ID_MERITEV = T_VREDNOST.ID_MERITEV";

// Grades are listed as stored and sorted as values; the UI's filter list gets RankingAll in front
// from distinctItems.
const char* const GradeItemsSql = "SELECT DISTINCT RAZRED AS razred FROM T_MERITEV ORDER BY 1";
// One item per class label, whatever letter case each group spells it in.
const char* const ClassItemsSql =
    "SELECT MIN(ODDELEK) AS oddelek FROM T_MERITEV GROUP BY ODDELEK_KLJUC ORDER BY oddelek COLLATE SLOVENSKO";

// An exact comparison with the RankingAll text.
bool isAll(const QString& item)
{
    return item == QLatin1String(RankingAll);
}

// Numbers are bound as integers when they parse and as the item text otherwise. Texts are bound as
// their key.
enum class Items
{
    Numbers,
    Texts // compared by their keys, ignoring letter case
};

// "column IN (:p1,:p2,...)" over the selected items, or nothing when none is
// selected or "Vsi" is among them.
QString inCondition(const QString& column, const QString& prefix, const QStringList& items, Items kind,
                    SqlParams& params)
{
    // Selecting RankingAll together with some items still means no filter.
    if (items.isEmpty() || std::any_of(items.begin(), items.end(), isAll))
        return {};
    QStringList placeholders;
    for (const QString& item : items) {
        // Placeholder names are the prefix plus a 1-based index: grades 5 and 6 with prefix r
        // become :r1 and :r2. The prefixes r and o keep grade and class parameters apart in one
        // statement.
        const QString name = QStringLiteral(":%1%2").arg(prefix).arg(placeholders.size() + 1);
        placeholders << name;
        QVariant value = item;
        if (kind == Items::Texts) {
            value = textKey(item);
        } else if (const auto number = parseInteger(item)) {
            value = *number;
        }
        params.emplace_back(name, value);
    }
    // For texts, the key of the column is compared with the keys of the items, so a class selected
    // as "a" also matches a group stored as "A".
    const QString compared = kind == Items::Texts ? keyColumn(column) : column;
    return QStringLiteral("%1 IN (%2)").arg(compared, placeholders.join(QLatin1Char(',')));
}

// The list always begins with the RankingAll item, followed by the values in the query's order.
QStringList distinctItems(TDM& dm, const char* sql)
{
    QStringList items{QString::fromLatin1(RankingAll)};
    QSqlQuery query = execSql(dm.db(), QString::fromLatin1(sql));
    while (query.next())
        items << query.value(0).toString();
    return items;
}

// A value as the program writes numbers and text.
QString valueText(const QVariant& value)
{
    // Doubles go through formatGeneral; any other type uses its own text form.
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::Double)
        return formatGeneral(value.toDouble());
    return value.toString();
}

} // namespace

// Lists codes 1..TestCount, then XT. These are the only names buildRankingStatement lets into its
// SQL.
QStringList rankingTests()
{
    QStringList tests;
    for (int i = 1; i <= TestCount; ++i)
        tests << QString::fromLatin1(TestCodes[i]);
    tests << QStringLiteral("XT");
    return tests;
}

RankingStatement buildRankingStatement(const RankingFilter& filter)
{
    // Upper-cased before the check, so "att" is accepted as ATT.
    const QString test = filter.test.toUpper();
    // The test names a column: only the known ones reach the statement.
    if (!rankingTests().contains(test))
        throw AppError(QStringLiteral("Neznan test: %1").arg(filter.test));
    const QString valueColumn = QStringLiteral("T_VREDNOST.") + test;
    // XT is its own T-score.
    const QString scoreColumn =
        test == QLatin1String("XT") ? valueColumn : QStringLiteral("T_VREDNOST.%1T").arg(test);
    // A topIndex of 1 ranks by T-score; any other value ranks by the raw value.
    const QString& rankColumn = filter.topIndex == 1 ? scoreColumn : valueColumn;

    RankingStatement statement;
    QStringList conditions;
    const QString grades = inCondition(QStringLiteral("T_MERITEV.RAZRED"), QStringLiteral("r"), filter.grades,
                                       Items::Numbers, statement.params);
    if (!grades.isEmpty())
        conditions << grades;
    const QString classes = inCondition(QStringLiteral("T_MERITEV.ODDELEK"), QStringLiteral("o"),
                                        filter.classes, Items::Texts, statement.params);
    if (!classes.isEmpty())
        conditions << classes;
    // A sexIndex of 1 binds SPOL 0 and 2 binds SPOL 1; any other index adds no condition.
    if (filter.sexIndex == 1 || filter.sexIndex == 2) {
        conditions << QStringLiteral("T_UCENEC.SPOL=:spol");
        statement.params.emplace_back(QStringLiteral(":spol"), filter.sexIndex - 1);
    }
    if (filter.yearTicked) {
        conditions << QStringLiteral("T_MERITEV.LETO_MERITVE=:leto");
        statement.params.emplace_back(QStringLiteral(":leto"), filter.year);
    }
    // Each condition is wrapped in parentheses and joined with "and".
    for (const QString& condition : conditions) {
        if (statement.where.isEmpty())
            statement.where = QLatin1Char('(') + condition + QLatin1Char(')');
        else
            statement.where += QStringLiteral(" and (") + condition + QLatin1Char(')');
    }

    // The best RankingSize results and every row tied with the last of them.
    // Results without a value come after all others; they only fill the list
    // up to RankingSize rows and never count as tied.
    const QString order = QStringLiteral("%1 DESC NULLS LAST").arg(rankColumn);
    // The inner query ranks every row that passes the filters. RANK gives tied rows the same
    // place, and ROW_NUMBER breaks ties by ID_VREDNOST for a stable order. With a size of 10 and
    // rows 10 and 11 tied, both have place 10 and both are kept. With only 7 values, n fills three
    // rows without a value.
    statement.lines << QStringLiteral("SELECT ime,priimek,spol,razred,oddelek,leto_meritve,v,t FROM (")
                    << QStringLiteral(
                           "SELECT T_UCENEC.IME AS ime,T_UCENEC.PRIIMEK AS priimek,T_UCENEC.SPOL AS spol,"
                           "T_MERITEV.RAZRED AS razred,T_MERITEV.ODDELEK AS oddelek,"
                           "T_MERITEV.LETO_MERITVE AS leto_meritve,%1 AS v,%2 AS t,%3 AS rank_value,")
                           .arg(valueColumn, scoreColumn, rankColumn)
                    << QStringLiteral("RANK() OVER (ORDER BY %1) AS place,"
                                      "ROW_NUMBER() OVER (ORDER BY %1, T_VREDNOST.ID_VREDNOST) AS n")
                           .arg(order)
                    << QString::fromLatin1(RankingFrom);
    // The filters test columns of the left-joined tables. Once a filter is set, a row whose pupil
    // or group is missing has NULL there and drops out.
    if (!statement.where.isEmpty())
        statement.lines << QStringLiteral("WHERE ") + statement.where;
    statement.lines
        << QStringLiteral(") AS ranked")
        << QStringLiteral("WHERE (rank_value IS NOT NULL AND place <= %1) OR n <= %1").arg(RankingSize)
        << QStringLiteral("ORDER BY n");
    return statement;
}

// The statement's lines are joined with newlines and its parameters bound by name.
ResultTable runRanking(TDM& dm, const RankingFilter& filter)
{
    const RankingStatement statement = buildRankingStatement(filter);
    return ResultTable::query(dm.db(), statement.lines.join(QLatin1Char('\n')), statement.params);
}

QStringList rankingGradeItems(TDM& dm)
{
    return distinctItems(dm, GradeItemsSql);
}

QStringList rankingClassItems(TDM& dm)
{
    return distinctItems(dm, ClassItemsSql);
}

// Clicking the column already sorted ascending gives "field desc"; any other state gives
// ascending. For example, "priimek" becomes "priimek desc", and "priimek desc" becomes "priimek".
QString titleClickSort(const QString& currentSort, const QString& field)
{
    return currentSort == field ? field + QStringLiteral(" desc") : field;
}

// A header line of field names, then one line per row. Every cell, the last included, is followed
// by a tab. Lines end with a lone CR, and one more CR closes the text.
QString rankingClipboardText(const ResultTable& ranking)
{
    const QChar tab = QLatin1Char('\t');
    const QChar cr = QChar(13);
    QString text;
    const QStringList fields = ranking.fieldNames();
    for (const QString& name : fields)
        text += name + tab;
    text += cr;
    for (int row = 0; row < ranking.rowCount(); ++row) {
        for (int column = 0; column < fields.size(); ++column)
            text += valueText(ranking.value(row, column)) + tab;
        text += cr;
    }
    text += cr;
    return text;
}

QString copyRanking(Prompter& prompter, const ResultTable* shown)
{
    // A null table means no ranking has been shown yet; the user is told and SilentAbort is
    // thrown.
    if (!shown)
        abortWithMessage(prompter, QStringLiteral("Seznam še ni prikazan. Najprej kliknite »Prikaži«."));
    return rankingClipboardText(*shown);
}

namespace {

// "razredi 5, 6", "vsi oddelki": a filter list in words.
QString itemsText(const QStringList& items, const QString& one, const QString& all)
{
    if (items.isEmpty() || std::any_of(items.begin(), items.end(), isAll))
        return all;
    return one + QLatin1Char(' ') + items.join(QStringLiteral(", "));
}

} // namespace

TableSheet rankingSheet(const ResultTable& shown, const RankingFilter& filter)
{
    const QString test = filter.test.toUpper();
    // The search starts at index 1, matching rankingTests. XT is not in TestCodes, so it gets no
    // unit and the header reads plain "Vrednost".
    const auto code = std::find_if(TestCodes.begin() + 1, TestCodes.end(),
                                   [&](const char* c) { return test == QLatin1String(c); });
    const QString unit =
        code != TestCodes.end() ? QString::fromUtf8(TestUnits[code - TestCodes.begin()]) : QString();

    TableSheet sheet;
    sheet.name = QStringLiteral("Najboljši");
    QStringList filters{itemsText(filter.grades, QStringLiteral("razredi"), QStringLiteral("vsi razredi")),
                        itemsText(filter.classes, QStringLiteral("oddelki"), QStringLiteral("vsi oddelki"))};
    if (filter.sexIndex == 1)
        filters << QStringLiteral("dečki");
    else if (filter.sexIndex == 2)
        filters << QStringLiteral("deklice");
    if (filter.yearTicked)
        filters << QStringLiteral("leto %1").arg(filter.year);
    sheet.title =
        QStringLiteral("Najboljši rezultati: %1 %2 (%3)")
            .arg(test,
                 filter.topIndex == 1 ? QStringLiteral("po T-vrednosti") : QStringLiteral("po vrednosti"),
                 filters.join(QStringLiteral(", ")));
    sheet.header.push_back(
        {QStringLiteral("Priimek"), QStringLiteral("Ime"), QStringLiteral("Spol"), QStringLiteral("Razred"),
         QStringLiteral("Oddelek"), QStringLiteral("Leto"),
         unit.isEmpty() ? QStringLiteral("Vrednost") : QStringLiteral("Vrednost (%1)").arg(unit),
         QStringLiteral("T")});
    // A null value gives an empty cell; anything else is shown as its text.
    const auto text = [](const QVariant& v) { return v.isNull() ? TableCell{} : TableCell{v.toString()}; };
    // A null or non-numeric value gives an empty cell. The decimals argument is 0 for grade and
    // year, -1 for the value and 1 for the T-score.
    const auto number = [](const QVariant& v, int decimals) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return v.isNull() || !ok ? TableCell{} : TableCell{d, decimals};
    };
    for (int r = 0; r < shown.rowCount(); ++r) {
        const auto field = [&](const char* name) { return shown.value(r, QString::fromLatin1(name)); };
        const QVariant sex = field("spol");
        // Surname comes first in the sheet, although the query selects the first name first.
        sheet.rows.push_back(
            {text(field("priimek")), text(field("ime")), sex.isNull() ? TableCell{} : TableCell{sexText(sex)},
             number(field("razred"), 0), text(field("oddelek")), number(field("leto_meritve"), 0),
             number(field("v"), -1), number(field("t"), 1)});
    }
    return sheet;
}

} // namespace gibomer

// The analysis selection's defaults, condition joining and the pupil search.
#include "analysis/AnalysisSelection.h"

#include "core/DataModule.h"
#include "core/Dataset.h"
#include "core/TextKeys.h"

namespace gibomer {

// From September on, the running school year is named by the next calendar year. So 2023-10-05
// gives 2024, and 2024-03-01 also gives 2024.
int SchoolYearEnd(const QDate& today)
{
    return today.month() >= 9 ? today.year() + 1 : today.year();
}

AnalysisSelection defaultSelection(const QDate& today)
{
    AnalysisSelection s;
    // The year ranges use the calendar year, not the school year. On 2024-10-05 every range runs
    // 2022..2024, while genG becomes 2025.
    const int y = today.year();
    s.genG = SchoolYearEnd(today);
    s.letoOdU = s.letoOdR = s.letoOdG = s.letoOdC = y - 2;
    s.letoDoU = s.letoDoR = s.letoDoG = s.letoDoC = y;
    return s;
}

QString schoolYearPrefix(int endingYear)
{
    // schoolYearPrefix(2024) gives "2023/".
    return QString::number(endingYear - 1) + QLatin1Char('/');
}

QString AppendCondition(const QString& where, const QString& condition)
{
    // The first condition gets no leading "and". An empty text with "a=1" gives "(a=1)", and
    // "(a=1)" with "b=2" gives "(a=1) and (b=2)".
    if (where.isEmpty())
        return QLatin1Char('(') + condition + QLatin1Char(')');
    return where + QStringLiteral(" and (") + condition + QLatin1Char(')');
}

void BoundCondition::append(const BoundCondition& condition)
{
    // The statement text and the readable text grow in step. The bound values keep the order of
    // their placeholders, so sql, text and params describe the same conditions.
    sql = AppendCondition(sql, condition.sql);
    text = AppendCondition(text, condition.text);
    params.insert(params.end(), condition.params.begin(), condition.params.end());
}

BoundCondition BoundCondition::compare(const QString& lhs, const QString& op, const QVariant& value,
                                       const QString& placeholder)
{
    BoundCondition c;
    c.sql = lhs + op + placeholder;
    // Only string values are quoted in the readable form, with inner quotes doubled, so O'Neil
    // reads 'O''Neil'. The statement itself carries only the placeholder.
    if (value.typeId() == QMetaType::QString) {
        QString quoted = value.toString();
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        c.text = lhs + op + QLatin1Char('\'') + quoted + QLatin1Char('\'');
    } else {
        c.text = lhs + op + value.toString();
    }
    c.params.emplace_back(placeholder, value);
    return c;
}

BoundCondition BoundCondition::textEquals(const QString& column, const QString& text,
                                          const QString& placeholder)
{
    // compare builds the readable text with the typed spelling and pushes a single parameter. The
    // statement and that parameter are then switched to the keys, so the match goes by key while
    // messages show what was typed.
    BoundCondition c = compare(column, QStringLiteral("="), text, placeholder);
    c.sql = keyColumn(column) + QLatin1Char('=') + placeholder;
    c.params.front().second = textKey(text);
    return c;
}

void takeChosenPupil(AnalysisSelection& selection, const ResultTable* pucenci, int row)
{
    // Without a search result there is nothing to pick from. A row outside the result, including
    // any row of an empty result, counts as none found.
    if (!pucenci) {
        selection.pupilState = AnalysisSelection::PupilState::NotSearched;
        return;
    }
    if (row < 0 || row >= pucenci->rowCount()) {
        selection.pupilState = AnalysisSelection::PupilState::NoneFound;
        return;
    }
    selection.pupilState = AnalysisSelection::PupilState::Chosen;
    ChosenPupil& p = selection.pupil;
    p.id = pucenci->value(row, QStringLiteral("ID_UCENEC")).toInt();
    p.ime = pucenci->value(row, QStringLiteral("IME")).toString();
    p.priimek = pucenci->value(row, QStringLiteral("PRIIMEK")).toString();
    // Only the first ten characters, the yyyy-MM-dd part, are parsed, so anything stored after the
    // date does not spoil the ISO parse.
    p.rojstvo =
        QDate::fromString(pucenci->value(row, QStringLiteral("ROJSTVO")).toString().left(10), Qt::ISODate);
    p.spol = pucenci->value(row, QStringLiteral("SPOL")).toInt();
}

PupilSearch FindPupils(TDM& dm, const AnalysisSelection& s)
{
    BoundCondition where;
    // n is shared by both helpers, so placeholders run :f1, :f2 and so on, in the order conditions
    // are added, and never repeat.
    int n = 0;
    auto add = [&](const QString& lhs, const QVariant& value) {
        where.append(
            BoundCondition::compare(lhs, QStringLiteral("="), value, QStringLiteral(":f%1").arg(++n)));
    };
    auto addText = [&](const QString& column, const QString& text) {
        where.append(BoundCondition::textEquals(column, text, QStringLiteral(":f%1").arg(++n)));
    };
    // The birth date is ISO text; its first four characters are the year.
    if (s.letnikU)
        add(QStringLiteral("CAST(substr(u.ROJSTVO,1,4) AS INTEGER)"), *s.letnikU);
    if (!s.priimekU.isEmpty())
        addText(QStringLiteral("PRIIMEK"), s.priimekU);
    if (!s.imeU.isEmpty())
        addText(QStringLiteral("IME"), s.imeU);
    if (s.genU)
        add(QStringLiteral("m.LETO_MERITVE"), *s.genU);
    if (s.razredU)
        add(QStringLiteral("m.RAZRED"), *s.razredU);
    if (!s.oddelekU.isEmpty())
        addText(QStringLiteral("m.ODDELEK"), s.oddelekU);
    // The radio index is shifted to the stored sex: 1 (boys) binds 0 and 2 (girls) binds 1. Index
    // 0 adds no condition.
    if (s.spolU > 0)
        add(QStringLiteral("SPOL"), s.spolU - 1);

    // DISTINCT is needed because the joins give one row per results row. A pupil measured in three
    // years would otherwise be listed three times.
    QStringList lines{QStringLiteral("SELECT DISTINCT u.ID_UCENEC,u.IME,u.PRIIMEK,u.ROJSTVO,u.SPOL"),
                      QStringLiteral("FROM T_UCENEC u"),
                      // Left joins keep pupils without results unless a condition on m. excludes them.
                      QStringLiteral("LEFT JOIN T_VREDNOST v ON u.ID_UCENEC=v.ID_UCENEC"),
                      QStringLiteral("LEFT JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV")};
    // With no criteria there is no WHERE clause, and every pupil is listed.
    if (!where.isEmpty())
        lines << QStringLiteral("WHERE ") + where.sql;
    lines << QStringLiteral("ORDER BY u.PRIIMEK COLLATE SLOVENSKO,u.IME COLLATE SLOVENSKO");
    PupilSearch search;
    search.statement = lines.join(QLatin1Char('\n'));
    search.A_PUCENCI = ResultTable::query(dm.db(), search.statement, where.params);
    search.where = where;
    return search;
}

QString toggledSort(const QString& currentSort, const QString& field)
{
    // A second click on the same field turns "IME" into "IME desc". A click after "IME desc", or
    // on another field, sorts ascending again.
    return currentSort == field ? field + QStringLiteral(" desc") : field;
}

} // namespace gibomer

// The stored groups an import replaces, found before anything is written.
#include "exchange/ImportReplacement.h"

#include "core/Sql.h"
#include "core/TextKeys.h"
#include "exchange/StagingTable.h"

#include <QSqlQuery>
#include <algorithm>
#include <set>
#include <tuple>

namespace gibomer {

namespace {

const QString SqlGroupsOfSchoolYear =
    QStringLiteral("SELECT ID_MERITEV FROM T_MERITEV WHERE (ID_SOLA=:p1)and(LETO_MERITVE=:p2)\n"
                   "ORDER BY ID_MERITEV");
// NULL-safe comparisons: a group entered without a grade or label is still one class.
const QString SqlGroupsOfClass =
    QStringLiteral("SELECT m.ID_MERITEV,m.VRSTA,m.RAZRED,m.ODDELEK,\n"
                   "  (SELECT COUNT(*) FROM T_VREDNOST v WHERE v.ID_MERITEV=m.ID_MERITEV)\n"
                   "FROM T_MERITEV m\n"
                   "WHERE m.LETO_MERITVE=:p1 AND m.RAZRED IS :p2 AND m.ODDELEK_KLJUC IS :p3\n"
                   "ORDER BY m.ID_MERITEV");
const QString SqlDeleteResults = QStringLiteral("DELETE FROM T_VREDNOST WHERE ID_MERITEV=:p1");
const QString SqlDeleteGroup = QStringLiteral("DELETE FROM T_MERITEV WHERE ID_MERITEV=:p1");

constexpr QChar Separator(0x1F);

QVariant intOrNull(const QString& text)
{
    return text.isEmpty() ? nullInt() : QVariant(text.toInt());
}

void planSchoolYears(const QSqlDatabase& db, const StagingTable& staging, const std::vector<int>& records,
                     ReplacementPlan& plan)
{
    std::set<std::pair<int, int>> schoolYears;
    for (int i : records)
        schoolYears.emplace(staging.at(i).sola(), staging.at(i).leto());
    std::set<int> years;
    for (const auto& [sola, leto] : schoolYears) {
        QSqlQuery groups = execSql(db, SqlGroupsOfSchoolYear,
                                   {{QStringLiteral(":p1"), sola}, {QStringLiteral(":p2"), leto}});
        while (groups.next()) {
            plan.deleted << groups.value(0).toInt();
            years.insert(leto);
        }
    }
    plan.years = QList<int>(years.begin(), years.end());
    plan.asks = !plan.deleted.isEmpty();
}

void planClasses(const QSqlDatabase& db, const StagingTable& staging, const std::vector<int>& records,
                 ReplacementPlan& plan)
{
    std::map<QString, const StagedRecord*> classes;
    for (int i : records)
        classes.emplace(stagedClassKey(staging.at(i), ReplaceScope::Classes), &staging.at(i));

    std::vector<std::tuple<int, QString, QString>> withResults; // grade, label, name
    for (const auto& [key, record] : classes) {
        QSqlQuery groups = execSql(db, SqlGroupsOfClass,
                                   {{QStringLiteral(":p1"), record->leto()},
                                    {QStringLiteral(":p2"), intOrNull(record->razredText())},
                                    {QStringLiteral(":p3"), textKey(record->oddelek())}});
        int results = 0;
        bool first = true;
        QString name;
        while (groups.next()) {
            const int id = groups.value(0).toInt();
            results += groups.value(4).toInt();
            if (first) {
                const QVariant vrsta = groups.value(1);
                plan.kept[key] = {id, vrsta.isNull() ? std::nullopt : std::optional<int>(vrsta.toInt())};
                name = groups.value(2).toString() + QLatin1Char(' ') + groups.value(3).toString();
                first = false;
            } else {
                plan.deleted << id; // a second group of the class, left by earlier imports
            }
        }
        if (results > 0)
            withResults.emplace_back(record->razred(), textKey(record->oddelek()), name);
    }
    std::sort(withResults.begin(), withResults.end());
    for (const auto& cls : withResults)
        plan.classesWithResults << std::get<2>(cls);
    plan.asks = !withResults.empty();
}

} // namespace

QString stagedClassKey(const StagedRecord& record, ReplaceScope scope)
{
    QStringList parts{record.letoText(), record.razredText(), textKey(record.oddelek())};
    if (scope == ReplaceScope::SchoolYears)
        parts << record.solaText() << record.vrstaText();
    return parts.join(Separator);
}

ReplacementPlan planReplacement(const QSqlDatabase& db, const StagingTable& staging,
                                const std::vector<int>& records, ReplaceScope scope)
{
    ReplacementPlan plan;
    if (scope == ReplaceScope::SchoolYears)
        planSchoolYears(db, staging, records, plan);
    else
        planClasses(db, staging, records, plan);
    return plan;
}

void applyReplacement(const QSqlDatabase& db, const ReplacementPlan& plan)
{
    for (const auto& [key, kept] : plan.kept)
        execSql(db, SqlDeleteResults, {{QStringLiteral(":p1"), kept.id}});
    for (int id : plan.deleted) {
        execSql(db, SqlDeleteResults, {{QStringLiteral(":p1"), id}});
        execSql(db, SqlDeleteGroup, {{QStringLiteral(":p1"), id}});
    }
}

QString alreadyImportedQuestion(const QString& leto)
{
    return QStringLiteral("Podatki za leto ") + leto + QStringLiteral(" so že bili vnešeni!") +
           QStringLiteral("\nČe želite zbrisati podatke in jih ponolno uvoziti pritisnite Yes(Da).") +
           QStringLiteral("Če pa želite prekiniti uvoz podatkov pritisnite na gumb No(Ne)");
}

QString alreadyImportedQuestion(const QList<int>& years)
{
    if (years.size() == 1)
        return alreadyImportedQuestion(QString::number(years.front()));
    QStringList texts;
    for (int year : years)
        texts << QString::number(year);
    const QString last = texts.takeLast();
    return QStringLiteral("Podatki za leta %1 in %2 so že bili vnešeni!\nČe želite zbrisati podatke teh let "
                          "in jih ponovno uvoziti, pritisnite Yes(Da). Če pa želite prekiniti uvoz "
                          "podatkov, pritisnite gumb No(Ne).")
        .arg(texts.join(QStringLiteral(", ")), last);
}

QString classesImportedQuestion(int leto, const QStringList& classes)
{
    return QStringLiteral("Za leto %1 so že vneseni podatki %2 %3.\nČe jih želite zbrisati in nadomestiti s "
                          "podatki iz delovnega zvezka, pritisnite Yes(Da); drugi oddelki leta %1 ostanejo, "
                          "kot so.\nČe želite uvoz prekiniti, pritisnite No(Ne).")
        .arg(leto)
        .arg(classes.size() == 1 ? QStringLiteral("oddelka") : QStringLiteral("oddelkov"),
             classes.join(QStringLiteral(", ")));
}

} // namespace gibomer

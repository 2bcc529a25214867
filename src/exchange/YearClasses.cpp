// Grouping the class-year groups of a year into the classes of its sheets.
#include "exchange/YearClasses.h"

#include <QSet>
#include <QSqlQuery>
#include <map>

namespace gibomer {

namespace {

const QString GroupsById = QStringLiteral("SELECT ID_MERITEV,ID_SOLA,RAZRED,ODDELEK,ODDELEK_KLJUC\n"
                                          "FROM T_MERITEV WHERE LETO_MERITVE=:p1\n"
                                          "ORDER BY ID_MERITEV");
const QString GroupsByTypeGradeAndClass =
    QStringLiteral("SELECT ID_MERITEV,ID_SOLA,RAZRED,ODDELEK,ODDELEK_KLJUC\n"
                   "FROM T_MERITEV WHERE LETO_MERITVE=:p1\n"
                   "ORDER BY VRSTA,RAZRED,ODDELEK COLLATE SLOVENSKO,ID_MERITEV");

struct StoredGroup
{
    int id;
    QVariant sola;
    QString razred, oddelek;
};

bool knownSchool(const QVariant& sola)
{
    return !sola.isNull() && sola.toInt() != 0;
}

} // namespace

std::vector<YearClass> classesOfYear(const QSqlDatabase& db, int year, YearClassOrder order)
{
    QSqlQuery query = execSql(db, order == YearClassOrder::ById ? GroupsById : GroupsByTypeGradeAndClass,
                              {{QStringLiteral(":p1"), year}});
    // The groups of each grade and label, in the query's order.
    std::vector<std::vector<StoredGroup>> byClass;
    std::map<QString, std::size_t> index;
    while (query.next()) {
        const StoredGroup group{query.value(0).toInt(), query.value(1), query.value(2).toString(),
                                query.value(3).toString()};
        const QString key = group.razred + QChar(0x1F) + query.value(4).toString();
        const auto [it, added] = index.emplace(key, byClass.size());
        if (added)
            byClass.emplace_back();
        byClass[it->second].push_back(group);
    }

    std::vector<YearClass> classes;
    for (const auto& groups : byClass) {
        QSet<int> schools;
        for (const StoredGroup& g : groups) {
            if (knownSchool(g.sola))
                schools.insert(g.sola.toInt());
        }
        if (schools.size() > 1) {
            // Two schools: each group its own sheet, and the sheets' names clash.
            for (const StoredGroup& g : groups)
                classes.push_back({g.razred, g.oddelek, {g.id}});
            continue;
        }
        // Named as its first-added group spells it, whatever the order.
        const StoredGroup* first = &groups.front();
        YearClass cls;
        for (const StoredGroup& g : groups) {
            cls.groups << g.id;
            if (g.id < first->id)
                first = &g;
        }
        cls.razred = first->razred;
        cls.oddelek = first->oddelek;
        classes.push_back(cls);
    }
    return classes;
}

QString groupPlaceholders(const QList<int>& groups, SqlParams& params)
{
    QStringList names;
    for (int i = 0; i < groups.size(); ++i) {
        names << QStringLiteral(":g%1").arg(i);
        params.emplace_back(names.back(), groups[i]);
    }
    return names.join(QLatin1Char(','));
}

} // namespace gibomer

// The classes of a school year as the workbooks show them: one sheet per
// grade and class label, however many class-year groups hold it.
#pragma once

#include "core/Sql.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace gibomer {

// One class of a year and the groups that hold its results.
struct YearClass
{
    QString razred, oddelek; // as its first-added group stores them
    QList<int> groups;       // ID_MERITEV, in the order of the query
};

enum class YearClassOrder
{
    ById,               // the order in which the groups were added
    ByTypeGradeAndClass // VRSTA, RAZRED, ODDELEK
};

// Groups of one grade and class label (compared by the label's key) are one
// class, so that a class that earlier imports wrote twice, or that the class
// register and an import each wrote once, still gives one sheet. Groups that
// carry two different school codes (neither empty nor 0) are two schools'
// classes and stay apart. Classes come in the order of their first group.
std::vector<YearClass> classesOfYear(const QSqlDatabase& db, int year, YearClassOrder order);

// ":g0,:g1,..." for the groups, for an IN list; their values are added to `params`.
QString groupPlaceholders(const QList<int>& groups, SqlParams& params);

} // namespace gibomer

// Slovenian alphabetical order, the same in memory, in a statement's ORDER BY
// and in a dataset's title-click sort.
#include "core/Dataset.h"
#include "core/SlovenianOrder.h"
#include "support/TestData.h"

#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Č after C and before Ć, Dž after D and before Đ, Š after S, Ž after Z;
// lj is l and j; capitals and small letters together.
const QStringList Ordered = {
    QStringLiteral("cerar"),  QStringLiteral("Cerar"),  QStringLiteral("Čeh"),    QStringLiteral("ČEH"),
    QStringLiteral("Ćosić"),  QStringLiteral("Dolenc"), QStringLiteral("Džafić"), QStringLiteral("Đurić"),
    QStringLiteral("Ljubič"), QStringLiteral("Lužar"),  QStringLiteral("Sever"),  QStringLiteral("šuštar"),
    QStringLiteral("Šuštar"), QStringLiteral("Zupan"),  QStringLiteral("Žagar"),
};

QStringList shuffled()
{
    QStringList list = Ordered;
    std::reverse(list.begin(), list.end());
    std::rotate(list.begin(), list.begin() + 5, list.end());
    return list;
}

} // namespace

TEST(SlovenianOrder, InMemory)
{
    QStringList list = shuffled();
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return compareSlovenian(a, b) < 0; });
    EXPECT_EQ(list, Ordered);
}

TEST(SlovenianOrder, InStatementsAndDatasets)
{
    TestSchool school;
    for (const QString& name : shuffled())
        school.pupil({.priimek = name});

    QSqlQuery query = execSql(school.dm->db(), QStringLiteral("SELECT PRIIMEK FROM T_UCENEC ORDER BY PRIIMEK "
                                                              "COLLATE SLOVENSKO"));
    QStringList ordered;
    while (query.next())
        ordered << query.value(0).toString();
    EXPECT_EQ(ordered, Ordered);

    Dataset pupils(school.dm->db());
    pupils.setSql(QStringLiteral("SELECT PRIIMEK FROM T_UCENEC"));
    pupils.open();
    for (const auto& [sort, expected] :
         {std::pair(QStringLiteral("PRIIMEK"), Ordered),
          std::pair(QStringLiteral("PRIIMEK desc"), QStringList(Ordered.rbegin(), Ordered.rend()))}) {
        pupils.setSort(sort);
        QStringList rows;
        for (int row = 0; row < pupils.rowCount(); ++row)
            rows << pupils.value(row, 0).toString();
        EXPECT_EQ(rows, expected) << sort.toStdString();
    }
}

// Slovenian alphabetical order, the same in memory, in a statement's ORDER BY
// and in a dataset's title-click sort.
#include "core/Dataset.h"
#include "core/SlovenianOrder.h"
#include "exchange/Export.h"
#include "records/Ranking.h"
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

namespace {

const QStringList MixedList = {QStringLiteral("Cerar"),  QStringLiteral("Čeh"),   QStringLiteral("Ćosić"),
                               QStringLiteral("Dolenc"), QStringLiteral("Đurić"), QStringLiteral("Sever"),
                               QStringLiteral("Šuštar"), QStringLiteral("Zupan"), QStringLiteral("Žagar")};
const QStringList ClassLabels = {QStringLiteral("C"), QStringLiteral("Č"), QStringLiteral("Ć"),
                                 QStringLiteral("D"), QStringLiteral("Đ"), QStringLiteral("S"),
                                 QStringLiteral("Š"), QStringLiteral("Z"), QStringLiteral("Ž")};

// Surnames of the mixed list in capitals (as the entry window writes them)
// and small letters by turns, added from the last to the first.
struct MixedSchool : ::testing::Test, TestSchool
{
    int group = 0;
    MixedSchool()
    {
        for (auto label = ClassLabels.rbegin(); label != ClassLabels.rend(); ++label)
            group = addGroup(*dm, {.leto = 2024, .razred = 5, .oddelek = *label});
        for (int i = MixedList.size() - 1; i >= 0; --i) {
            const QString surname = i % 2 ? MixedList[i].toUpper() : MixedList[i];
            results(pupil({.priimek = surname, .vnos = 1}), group, everyTest(50));
        }
    }
    static QStringList column(const Dataset& rows, const QString& field)
    {
        QStringList values;
        for (int row = 0; row < rows.rowCount(); ++row)
            values << rows.value(row, field).toString();
        return values;
    }
    static QStringList folded(QStringList names)
    {
        for (QString& name : names)
            name = name.toUpper();
        return names;
    }
};

} // namespace

TEST_F(MixedSchool, EntryListClassChooserAndExportInSlovenianOrder)
{
    dm->A_VNOSU().open();
    EXPECT_EQ(folded(column(dm->A_VNOSU(), QStringLiteral("PRIIMEK"))), folded(MixedList));
    dm->A_VNOSO().open();
    EXPECT_EQ(column(dm->A_VNOSO(), QStringLiteral("ODDELEK")), ClassLabels);
    EXPECT_EQ(rankingClassItems(*dm).mid(1), ClassLabels);

    const auto sheets = buildExportSheets(*dm, 2024, true);
    const auto sheet = std::find_if(sheets.begin(), sheets.end(),
                                    [](const WorkbookSheet& s) { return s.name() == QStringLiteral("5 C"); });
    ASSERT_NE(sheet, sheets.end());
    QStringList exported;
    for (int row = 2; row <= MixedList.size() + 1; ++row)
        exported << sheet->cell(row, 4).section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(folded(exported), folded(MixedList));
}

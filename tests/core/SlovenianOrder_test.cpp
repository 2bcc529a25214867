// Slovenian alphabetical order, the same in memory, in a statement's ORDER BY
// and in a dataset's title-click sort.
#include "analysis/AnalysisSelection.h"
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
// lj is l and j.
const QStringList Ordered = {
    QStringLiteral("Cerar"),  QStringLiteral("Čeh"),    QStringLiteral("Ćosić"),  QStringLiteral("Dolenc"),
    QStringLiteral("Džafić"), QStringLiteral("Đurić"),  QStringLiteral("Ljubič"), QStringLiteral("Lužar"),
    QStringLiteral("Sever"),  QStringLiteral("Šuštar"), QStringLiteral("Zupan"),  QStringLiteral("Žagar"),
};

QStringList shuffled()
{
    QStringList list = Ordered;
    std::reverse(list.begin(), list.end());
    std::rotate(list.begin(), list.begin() + 5, list.end());
    return list;
}

} // namespace

TEST(SlovenianOrder, InMemoryCapitalsAndSmallLettersTogether)
{
    QStringList list = shuffled();
    std::sort(list.begin(), list.end(),
              [](const QString& a, const QString& b) { return compareSlovenian(a, b) < 0; });
    EXPECT_EQ(list, Ordered);
    for (const auto& [a, b] : {std::pair("cerar", "CERAR"), std::pair("šuštar", "ŠUŠTAR"),
                               std::pair("Džafić", "DŽAFIĆ"), std::pair("čeh", "Čeh")})
        EXPECT_EQ(compareSlovenian(QString::fromUtf8(a), QString::fromUtf8(b)), 0) << a;
    EXPECT_LT(compareSlovenian(QStringLiteral("CERAR"), QStringLiteral("čeh")), 0);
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

TEST(SlovenianOrder, SurnamesThatDifferOnlyInCaseLeaveTheOrderToTheFirstName)
{
    TestSchool school;
    school.pupil({.priimek = QStringLiteral("Cerar"), .ime = QStringLiteral("Jan")});
    school.pupil({.priimek = QStringLiteral("CERAR"), .ime = QStringLiteral("ANA")});
    school.pupil({.priimek = QStringLiteral("cerar"), .ime = QStringLiteral("Bor")});
    EXPECT_EQ(school.ids(QStringLiteral("SELECT ID_UCENEC FROM T_UCENEC "
                                        "ORDER BY PRIIMEK COLLATE SLOVENSKO, IME COLLATE SLOVENSKO")),
              (QList<int>{2, 3, 1}));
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
    template <typename Rows> static QStringList column(const Rows& rows, const QString& field)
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

TEST_F(MixedSchool, PupilSearchAndRankingInSlovenianOrderAlsoByTitle)
{
    // The batch print takes the found pupils in this order too.
    const ResultTable found = FindPupils(*dm, AnalysisSelection{}).A_PUCENCI;
    EXPECT_EQ(folded(column(found, QStringLiteral("PRIIMEK"))), folded(MixedList));
    QStringList reversed = MixedList;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(folded(column(found.sorted(QStringLiteral("PRIIMEK desc")), QStringLiteral("PRIIMEK"))),
              folded(reversed));

    const ResultTable ranking = runRanking(*dm, RankingFilter{});
    EXPECT_EQ(folded(column(ranking.sorted(QStringLiteral("priimek")), QStringLiteral("priimek"))),
              folded(MixedList));
}

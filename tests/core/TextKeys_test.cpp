// Names and class labels match whatever their letter case, for every Slovenian
// and Croatian letter, through the keys the program keeps beside them; the
// lookups stay on the index.
#include "analysis/AnalysisSelection.h"
#include "core/DataModule.h"
#include "core/Formats.h"
#include "core/Sql.h"
#include "core/TextKeys.h"
#include "exchange/ImportEngine.h"
#include "records/Ranking.h"
#include "support/TestData.h"

#include <QDate>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

const QDate Born(2012, 4, 3);

struct Spelling
{
    const char* stored;
    const char* typed;
    bool same;
};

// Each pair is tried both ways: stored as the first and looked up as the
// second, and the other way round.
const Spelling Spellings[] = {
    {"Čeh", "ČEH", true},
    {"Ćosić", "ĆOSIĆ", true},
    {"Đurić", "ĐURIĆ", true},
    {"Šuštar", "ŠUŠTAR", true},
    {"Žagar", "ŽAGAR", true},
    {"Džafić", "DŽAFIĆ", true},
    {"Džafić", "dŽAFIĆ", true},
    {"\u01C5afić", "DŽAFIĆ", true}, // the one-character digraph and its letter
                                    // pair
    {"C\u030Ceh", "čeh", true},     // the caron as a combining mark
    {"Košir", "KOSIR", false},
    {"Đurić", "DURIĆ", false},
    {"Čeh", "ĆEH", false},
    {"Ćosić", "COSIC", false},
    {"Žagar", "ZAGAR", false},
};

struct Keys : ::testing::Test, TestSchool
{
    void addPupil(int id, const QString& priimek, const QString& ime) const
    {
        pupil({.id = id, .priimek = priimek, .ime = ime, .rojstvo = Born.toString(Qt::ISODate)});
    }
    int findPupil(const QString& priimek, const QString& ime) const
    {
        return FindPupil(*dm, priimek, ime, serialFromDate(Born));
    }
    // The pupil search of the analysis selection: the identifiers found.
    QList<int> search(const AnalysisSelection& s) const
    {
        const ResultTable found = FindPupils(*dm, s).A_PUCENCI;
        QList<int> ids;
        for (int row = 0; row < found.rowCount(); ++row)
            ids << found.value(row, QStringLiteral("ID_UCENEC")).toInt();
        return ids;
    }
    QString queryPlan(const QString& sql, const SqlParams& params) const
    {
        QSqlQuery plan = execSql(dm->db(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
        QStringList details;
        while (plan.next())
            details << plan.value(3).toString();
        return details.join(QLatin1Char('\n'));
    }
};

} // namespace

TEST_F(Keys, EverySlovenianAndCroatianLetterMatchesEitherCaseBothWays)
{
    int id = 0;
    for (const Spelling& s : Spellings) {
        for (const bool reversed : {false, true}) {
            const QString stored = QString::fromUtf8(reversed ? s.typed : s.stored);
            const QString typed = QString::fromUtf8(reversed ? s.stored : s.typed);
            // The first name gets the same letters, so that both columns are tried.
            const QString number = QString::number(++id);
            addPupil(id, stored, stored + number);
            SCOPED_TRACE(QStringLiteral("stored %1, typed %2").arg(stored, typed).toStdString());
            EXPECT_EQ(findPupil(typed, typed + number), s.same ? id : 0);
            AnalysisSelection byName;
            byName.priimekU = typed;
            byName.imeU = typed + number;
            EXPECT_EQ(search(byName), s.same ? QList<int>{id} : QList<int>{});
        }
    }
}

TEST_F(Keys, KeysFollowTheNamesTheProgramWrites)
{
    addPupil(1, QStringLiteral("šA"), QStringLiteral("Ana"));
    addPupil(2, QStringLiteral("ŠB"), QStringLiteral("Ana"));
    EXPECT_EQ(findPupil(QStringLiteral("ŠA"), QStringLiteral("ANA")), 1);
    EXPECT_EQ(findPupil(QStringLiteral("šb"), QStringLiteral("ana")), 2);

    exec(QStringLiteral("UPDATE T_UCENEC SET PRIIMEK='Žnidaršič' WHERE ID_UCENEC=1"));
    EXPECT_EQ(findPupil(QStringLiteral("ŽNIDARŠIČ"), QStringLiteral("ANA")), 1);
    EXPECT_EQ(findPupil(QStringLiteral("ŠA"), QStringLiteral("ANA")), 0);
    EXPECT_EQ(findPupil(QStringLiteral("ŠB"), QStringLiteral("ANA")), 2);
}

TEST_F(Keys, ClassLabelsMatchEitherCase)
{
    for (const char* oddelek : {"č", "Č", "a", "A", "B"}) {
        const int g = group({.leto = 2024, .oddelek = QString::fromUtf8(oddelek)});
        results(pupil(), g, {{QStringLiteral("ATV"), 150}});
    }
    AnalysisSelection byClass;
    byClass.oddelekU = QStringLiteral("Č");
    EXPECT_EQ(search(byClass), (QList<int>{1, 2}));

    // One item per label in the ranking's class list, and it ranks all its groups.
    QStringList items = rankingClassItems(*dm);
    EXPECT_EQ(items.size(), 4); // "Vsi", A, B, Č
    RankingFilter filter;
    filter.classes = {QStringLiteral("č"), QStringLiteral("b")};
    EXPECT_EQ(runRanking(*dm, filter).rowCount(), 3);
}

TEST_F(Keys, NameLookupsUseTheIndex)
{
    const QString key = textKey(QStringLiteral("ŠA"));
    EXPECT_TRUE(queryPlan(FindPupilSql, {{QStringLiteral(":p1"), key},
                                         {QStringLiteral(":p2"), key},
                                         {QStringLiteral(":p3"), QStringLiteral("2012-04-03")}})
                    .contains(QLatin1String("INDEX IX_UCENEC_KLJUC")));
    AnalysisSelection bySurname;
    bySurname.priimekU = QStringLiteral("ŠA");
    const PupilSearch found = FindPupils(*dm, bySurname);
    EXPECT_TRUE(
        queryPlan(found.statement, found.where.params).contains(QLatin1String("INDEX IX_UCENEC_KLJUC")));
}

// Names of ASCII and č ć đ š ž are folded without the Unicode tables; the key
// must be the one the tables give, for them and for the texts around them.
TEST(TextKey, TheShortWayGivesTheUnicodeKey)
{
    const auto unicodeKey = [](const QString& text) {
        return text.normalized(QString::NormalizationForm_KC)
            .toCaseFolded()
            .normalized(QString::NormalizationForm_KC);
    };
    for (const char* text : {"ČEH Šuštar-Žagar", "ĆOSIĆ đurđević ĐURĐA", "Novak 12 A.B", "\tMaja\x01",
                             "C\u030Ceh", "\u01C4AFIĆ", "Straße", "İlter", "ÁNA", "ﬁlip"}) {
        const QString s = QString::fromUtf8(text);
        EXPECT_EQ(textKey(s), unicodeKey(s)) << text;
        // the import's key of a name, written as UTF-8 at once
        EXPECT_EQ(utf8TextKey(s), textKeyUtf8(s.toUtf8())) << text;
    }
    EXPECT_TRUE(textKey(QString()).isNull());
    EXPECT_FALSE(textKey(QStringLiteral("")).isNull());
    EXPECT_EQ(utf8TextKey(QString()).isNull(), textKeyUtf8(QByteArray()).isNull());
    EXPECT_EQ(utf8TextKey(QStringLiteral("")).isNull(), textKeyUtf8(QByteArray("")).isNull());
    const QString loneSurrogate = QStringLiteral("Ana") + QChar(0xD800);
    EXPECT_EQ(utf8TextKey(loneSurrogate), textKeyUtf8(loneSurrogate.toUtf8()));
}

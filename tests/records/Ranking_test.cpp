// The ranking: its filters against a small school, the 50 best with ties,
// results without a value, the filter lists and the clipboard text.
#include "records/Ranking.h"

#include "core/Errors.h"
#include "support/TestData.h"

#include <gtest/gtest.h>
#include <optional>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// The surnames of the ranking, in its order.
QStringList surnames(const ResultTable& ranking)
{
    QStringList names;
    for (int row = 0; row < ranking.rowCount(); ++row)
        names << ranking.value(row, QStringLiteral("priimek")).toString();
    return names;
}

// The "all" item that heads the grade and class lists; the cases below show that choosing it drops
// that condition even when other items are chosen too.
const QString All = QString::fromLatin1(RankingAll);

// Girls and one boy in grades 5 to 7 of 2004 and 2003, one pupil without a
// T60 result, and one results row whose pupil and group are missing.
class RankingSchool : public ::testing::Test, protected TestSchool
{
protected:
    // Spol 1 marks the girls and spol 0 the boy, Kovač. The 2003 group keeps Potočnik out of any
    // 2004 ranking.
    void SetUp() override
    {
        const int g6A = group({.leto = 2004, .razred = 6, .oddelek = "A", .vrsta = 1});
        const int g6B = group({.leto = 2004, .razred = 6, .oddelek = "B", .vrsta = 1});
        const int g7A = group({.leto = 2004, .razred = 7, .oddelek = "A", .vrsta = 1});
        const int g5C = group({.leto = 2004, .razred = 5, .oddelek = "C", .vrsta = 1});
        const int g6A03 = group({.leto = 2003, .razred = 6, .oddelek = "A", .vrsta = 1});
        // A grade-10 group with no results, which still has to appear in the grade list.
        group({.leto = 2004, .razred = 10, .oddelek = "A", .vrsta = 1});
        // Each call makes one pupil and one results row holding the T60 value, its T-score and the
        // XT value; a null QVariant stores a missing value.
        auto ranked = [&](const char* priimek, int spol, int groupId, QVariant t60, QVariant t60t,
                          QVariant xt) {
            const int id =
                pupil({.priimek = QString::fromUtf8(priimek), .ime = "X", .rojstvo = {}, .spol = spol});
            results(id, groupId, {{"T60", t60}, {"T60T", t60t}, {"XT", xt}});
        };
        ranked("Novak", 1, g6A, 9.1, 60.0, 55.5);
        ranked("Kranjc", 1, g7A, 8.5, 65.0, 61.25);
        ranked("Zupan", 1, g6B, 10.2, 45.0, 48.0);
        ranked("Horvat", 1, g5C, 8.0, 70.0, QVariant());
        ranked("Potočnik", 1, g6A03, 8.8, 62.0, QVariant());
        ranked("Kovač", 0, g6A, 7.9, 72.0, QVariant());
        // Golob has no values at all, so he ranks after everyone who has one.
        ranked("Golob", 1, g7A, QVariant(), QVariant(), QVariant());
        // Pupil and group 999 are never created, so this row joins no surname, grade or class;
        // only a filter with no conditions keeps it.
        results(999, 999, {{"T60", 9.5}, {"T60T", 55.0}});
    }

    QStringList rank(const RankingFilter& filter) { return surnames(runRanking(*dm, filter)); }
};

// sexIndex 2 binds :spol to 1, the girls. topIndex 1 orders by T-score and 0 by the raw value, as
// the case on the running test shows.
RankingFilter girls2004(QStringList grades, const QString& test, int topIndex)
{
    RankingFilter f;
    f.grades = std::move(grades);
    f.test = test;
    f.sexIndex = 2;
    f.topIndex = topIndex;
    f.yearTicked = true;
    f.year = 2004;
    return f;
}

} // namespace

TEST(RankingStatement, ConditionsInOrderWithEveryValueBound)
{
    // The conditions come out in the order grades, sex, year, joined by "and", with one
    // placeholder for each chosen grade.
    const RankingStatement s = buildRankingStatement(
        girls2004({QStringLiteral("6"), QStringLiteral("7")}, QStringLiteral("T60"), 1));
    EXPECT_EQ(s.where, QStringLiteral("(T_MERITEV.RAZRED IN (:r1,:r2)) and (T_UCENEC.SPOL=:spol) and "
                                      "(T_MERITEV.LETO_MERITVE=:leto)"));
    const SqlParams expected{{QStringLiteral(":r1"), 6},
                             {QStringLiteral(":r2"), 7},
                             {QStringLiteral(":spol"), 1},
                             {QStringLiteral(":leto"), 2004}};
    EXPECT_EQ(s.params, expected);
    const QString text = s.lines.join(QLatin1Char('\n'));
    // The year is bound as a parameter and never written into the statement text.
    EXPECT_FALSE(text.contains(QLatin1String("2004")));
    // For T60 the value column is T60 and the score column is T60T, aliased v and t.
    EXPECT_TRUE(text.contains(QLatin1String("T_VREDNOST.T60 AS v,T_VREDNOST.T60T AS t")));

    RankingFilter classes;
    classes.classes = QStringList{QStringLiteral("A"), QStringLiteral("Č")};
    const RankingStatement byClass = buildRankingStatement(classes);
    EXPECT_EQ(byClass.where, QStringLiteral("(T_MERITEV.ODDELEK_KLJUC IN (:o1,:o2))"));
    // Class keys are lower-cased before binding, including "Č", which becomes "č".
    const SqlParams classKeys{{QStringLiteral(":o1"), QStringLiteral("a")},
                              {QStringLiteral(":o2"), QStringLiteral("č")}};
    EXPECT_EQ(byClass.params, classKeys);
    // With no conditions the where text is empty.
    EXPECT_TRUE(buildRankingStatement(RankingFilter{}).where.isEmpty());
}

TEST(RankingStatement, OnlyKnownTestsNameAColumn)
{
    RankingFilter f;
    // A test name outside the known list throws instead of being spliced into the column list.
    f.test = QStringLiteral("ATV from T_UCENEC; --");
    EXPECT_THROW(buildRankingStatement(f), AppError);
}

TEST_F(RankingSchool, FiltersChooseTheRows)
{
    struct Case
    {
        const char* name;
        RankingFilter filter;
        QStringList expected;
    };
    RankingFilter classesAB;
    classesAB.classes = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    classesAB.test = QStringLiteral("T60");
    classesAB.topIndex = 1;
    RankingFilter everything;
    everything.test = QStringLiteral("T60");
    everything.topIndex = 1;
    RankingFilter allClasses = everything;
    allClasses.classes = QStringList{QStringLiteral("C"), All};

    // T-score order for all rows is Kovač 72, Horvat 70, Kranjc 65, Potočnik 62, Novak 60, the
    // orphan row 55, Zupan 45, then Golob with none. Each case is a subset of that order.
    const Case cases[] = {
        {"grades 6 and 7, girls, 2004, by T-score",
         girls2004({QStringLiteral("6"), QStringLiteral("7")}, QStringLiteral("T60"), 1),
         {"Kranjc", "Novak", "Zupan", "Golob"}},
        {"Vsi overrides the other grades",
         girls2004({QStringLiteral("6"), All}, QStringLiteral("T60"), 1),
         {"Horvat", "Kranjc", "Novak", "Zupan", "Golob"}},
        {"running test by value lists the longest times first",
         girls2004({}, QStringLiteral("T60"), 0),
         {"Zupan", "Novak", "Kranjc", "Horvat", "Golob"}},
        {"classes A and B", classesAB, {"Kovač", "Kranjc", "Potočnik", "Novak", "Zupan", "Golob"}},
        {"no condition keeps the row without pupil or group",
         everything,
         {"Kovač", "Horvat", "Kranjc", "Potočnik", "Novak", "", "Zupan", "Golob"}},
        {"Vsi overrides the other classes",
         allClasses,
         {"Kovač", "Horvat", "Kranjc", "Potočnik", "Novak", "", "Zupan", "Golob"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rank(c.filter), c.expected) << c.name;
}

TEST_F(RankingSchool, XtIsItsOwnScore)
{
    RankingFilter f;
    f.test = QStringLiteral("XT");
    f.topIndex = 1;
    const ResultTable top = runRanking(*dm, f);
    // XT has no separate score, so v and t hold the same value in every row. Kranjc's 61.25 leads,
    // then Novak 55.5 and Zupan 48.
    EXPECT_EQ(surnames(top).mid(0, 3), (QStringList{"Kranjc", "Novak", "Zupan"}));
    for (int row = 0; row < top.rowCount(); ++row)
        EXPECT_EQ(top.value(row, QStringLiteral("v")), top.value(row, QStringLiteral("t"))) << row;
    EXPECT_DOUBLE_EQ(top.value(0, QStringLiteral("t")).toDouble(), 61.25);
}

TEST_F(RankingSchool, FilterListsStartWithVsiAndFollowTheGroups)
{
    // Grades are unique and in numeric order, so 10 follows 7; grade 6, which is in both years,
    // appears once.
    EXPECT_EQ(rankingGradeItems(*dm), (QStringList{All, "5", "6", "7", "10"}));
    EXPECT_EQ(rankingClassItems(*dm), (QStringList{All, "A", "B", "C"}));
}

TEST_F(RankingSchool, ClassWithAQuoteIsBound)
{
    // A class name with a quote must reach the query as a bound value; the filter on "O'" finds
    // only D'Alessio.
    const int quoted = group({.leto = 2004, .razred = 8, .oddelek = "O'", .vrsta = 1});
    results(pupil({.priimek = "D'Alessio", .ime = "Ana", .rojstvo = {}, .spol = 1}), quoted,
            {{"ATV", 1500.0}});
    ASSERT_TRUE(rankingClassItems(*dm).contains(QStringLiteral("O'")));
    RankingFilter f;
    f.classes = QStringList{QStringLiteral("O'")};
    EXPECT_EQ(rank(f), QStringList{"D'Alessio"});
}

// The 50 best and the rows tied with the 50th; rows without a value only fill
// the list up to 50.
TEST(RankingSize, TiesAndMissingValues)
{
    struct Case
    {
        const char* name;
        std::vector<std::optional<double>> values;
        int rows;
        int withoutValue;
    };
    // Builds distinct values 200, 199, … and then tied 10s, worse 5s and missing values, in that
    // order.
    auto values = [](int distinct, int tiedCount, int worse, int missing) {
        std::vector<std::optional<double>> v;
        for (int i = 0; i < distinct; ++i)
            v.push_back(200.0 - i);
        for (int i = 0; i < tiedCount; ++i)
            v.push_back(10.0);
        for (int i = 0; i < worse; ++i)
            v.push_back(5.0);
        for (int i = 0; i < missing; ++i)
            v.push_back(std::nullopt);
        return v;
    };
    const Case cases[] = {
        {"four rows tie at the 49th place", values(48, 4, 8, 3), 52, 0},
        {"exactly fifty values", values(50, 0, 0, 5), 50, 0},
        {"the 50th and 51st tie", values(49, 2, 3, 0), 51, 0},
        {"few values, the rest filled with rows without one", values(3, 0, 0, 60), 50, 47},
        {"fewer than fifty rows in all", values(5, 0, 0, 2), 7, 2},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh school, so the rows of earlier cases cannot count.
        TestSchool school;
        const int group = school.group({.leto = 2004, .razred = 6, .oddelek = "A", .vrsta = 1});
        for (const auto& v : c.values) {
            const int pupil = school.pupil({.priimek = "P", .ime = "I", .rojstvo = {}, .spol = 0});
            school.results(pupil, group, {{"SDM", v ? QVariant(*v) : QVariant()}});
        }
        RankingFilter f;
        f.test = QStringLiteral("SDM");
        const ResultTable top = runRanking(*school.dm, f);
        ASSERT_EQ(top.rowCount(), c.rows) << c.name;
        int without = 0;
        // Starts above the largest value (200) so that the first row always passes the descending
        // check.
        double previous = 1e9;
        bool seenMissing = false;
        for (int row = 0; row < top.rowCount(); ++row) {
            const QVariant v = top.value(row, QStringLiteral("v"));
            if (v.isNull()) {
                ++without;
                seenMissing = true;
                continue;
            }
            // Once a row without a value appears, no row after it may have one, and the values
            // must not rise.
            EXPECT_FALSE(seenMissing) << c.name << ": a value after a row without one";
            EXPECT_LE(v.toDouble(), previous) << c.name;
            previous = v.toDouble();
        }
        EXPECT_EQ(without, c.withoutValue) << c.name;
    }
}

class RankingClipboard : public ::testing::Test, protected TestSchool
{
protected:
    void SetUp() override
    {
        const int g6A = group({.leto = 2004, .razred = 6, .oddelek = "A", .vrsta = 1});
        const int g7B = group({.leto = 2004, .razred = 7, .oddelek = "B", .vrsta = 1});
        results(pupil({.priimek = "O'Neil", .ime = "Ana", .rojstvo = {}, .spol = 1}), g6A,
                {{"T60", 8.5}, {"T60T", 65.0}});
        results(pupil({.priimek = "Kranjc", .ime = "Bor", .rojstvo = {}, .spol = 0}), g7B,
                {{"T60", 9.0}, {"T60T", 58.0}});
        // Zupan has a results row but no values, so his v and t fields copy as empty.
        results(pupil({.priimek = "Zupan", .ime = "Cene", .rojstvo = {}, .spol = 0}), g6A, {});
        filter.test = QStringLiteral("T60");
    }

    RankingFilter filter;
};

// Column names separated by tabs; every line, the header included, ends with a tab and a carriage
// return.
const char* const Header = "ime\tpriimek\tspol\trazred\toddelek\tleto_meritve\tv\tt\t\r";

TEST_F(RankingClipboard, ThreeRowsInDisplayOrder)
{
    const ResultTable top = runRanking(*dm, filter);
    // 9.0 is written as "9" and 8.5 as "8,5", with a comma as the decimal separator.
    const QString kranjc = QStringLiteral("Bor\tKranjc\t0\t7\tB\t2004\t9\t58\t\r");
    const QString oneil = QStringLiteral("Ana\tO'Neil\t1\t6\tA\t2004\t8,5\t65\t\r");
    const QString zupan = QStringLiteral("Cene\tZupan\t0\t6\tA\t2004\t\t\t\r");
    // Kranjc (9) comes before O'Neil (8.5), and Zupan, who has no value, comes last. One more
    // carriage return ends the text.
    EXPECT_EQ(copyRanking(prompter, &top), QLatin1String(Header) + kranjc + oneil + zupan + QChar(13));

    // The copy follows the table's current order, so re-sorting by surname reverses the rows.
    const ResultTable bySurname = top.sorted(QStringLiteral("priimek desc"));
    EXPECT_EQ(copyRanking(prompter, &bySurname), QLatin1String(Header) + zupan + oneil + kranjc + QChar(13));
}

TEST_F(RankingClipboard, EmptyResultIsTheHeaderAndOneMoreLine)
{
    filter.yearTicked = true;
    // No results exist in 1999, so the table has no rows.
    filter.year = 1999;
    const ResultTable top = runRanking(*dm, filter);
    EXPECT_EQ(copyRanking(prompter, &top).toUtf8(), QByteArray(Header) + '\r');
}

TEST_F(RankingClipboard, BeforeTheFirstRankingTellsTheUser)
{
    // A null table stands for a ranking not shown yet. The user gets this message, and the copy
    // stops with SilentAbort rather than returning text.
    prompter.expectMessage(QStringLiteral("Seznam še ni prikazan. Najprej kliknite »Prikaži«."));
    EXPECT_THROW(copyRanking(prompter, nullptr), SilentAbort);
    // Confirms that the expected message was actually shown.
    EXPECT_TRUE(prompter.done());
}

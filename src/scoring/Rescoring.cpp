// Scoring stored results rows again, for one pupil, one group or chosen years.
#include "scoring/Rescoring.h"

#include "core/Errors.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Sql.h"
#include "core/TestTables.h"
#include "scoring/NormTable.h"
#include "scoring/ResultScoring.h"
#include "scoring/TScore.h"

#include <QSqlQuery>
#include <QStringList>
#include <map>
#include <vector>

namespace gibomer {

QString noNormsForYearText(int year)
{
    return QStringLiteral("Datoteka s t-normami za leto %1 ne obstaja! T-vrednosti ni mogoče ponovno "
                          "izračunati, zato ni bilo nič spremenjeno.")
        .arg(year);
}

namespace {

const QString FromJoined = QStringLiteral("FROM T_VREDNOST v\n"
                                          "JOIN T_UCENEC u ON u.ID_UCENEC=v.ID_UCENEC\n"
                                          "JOIN T_MERITEV m ON m.ID_MERITEV=v.ID_MERITEV\n");

// What one stored row holds, as read.
struct StoredRow
{
    qlonglong id = 0;
    ResultsRoad road = ResultsRoad::Import;
    int sex = 0;
    QDate birthDate;
    int grade = 0;
    int schoolType = 0;
    int year = 0;
    TestValues raw;
    TestValues tScores;
    std::optional<double> xt;
};

std::optional<double> numberOrNone(const QVariant& value, bool* readable)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        *readable = false;
    return ok ? std::optional<double>(number) : std::nullopt;
}

// The rows first, whole: they are written only after every year's norms
// were found. A row holding a value that is not a number (written by some
// other program) is left as it is.
std::vector<StoredRow> readRows(const QSqlDatabase& db, const QString& where, const SqlParams& params)
{
    QStringList columns{QStringLiteral("v.ID_VREDNOST"),  QStringLiteral("v.VNOS"),
                        QStringLiteral("u.SPOL"),         QStringLiteral("u.ROJSTVO"),
                        QStringLiteral("m.RAZRED"),       QStringLiteral("m.VRSTA"),
                        QStringLiteral("m.LETO_MERITVE"), QStringLiteral("v.XT")};
    const int firstTest = int(columns.size());
    for (int test = 1; test <= TestCount; ++test) {
        const QString code = QString::fromLatin1(TestCodes[test]);
        columns << QStringLiteral("v.") + code << QStringLiteral("v.") + code + QLatin1Char('T');
    }
    QSqlQuery query = execSql(db,
                              QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QLatin1Char('\n') +
                                  FromJoined + QStringLiteral("WHERE ") + where +
                                  QStringLiteral("\nORDER BY m.LETO_MERITVE, v.ID_VREDNOST"),
                              params);
    std::vector<StoredRow> rows;
    while (query.next()) {
        StoredRow row;
        bool readable = true;
        row.id = query.value(0).toLongLong();
        row.road = query.value(1).toInt() == int(ResultsRoad::Hand) ? ResultsRoad::Hand : ResultsRoad::Import;
        row.sex = query.value(2).toInt();
        row.birthDate = birthDateFromField(query.value(3));
        row.grade = query.value(4).toInt();
        row.schoolType = query.value(5).toInt();
        row.year = query.value(6).toInt();
        row.xt = numberOrNone(query.value(7), &readable);
        for (int test = 1; test <= TestCount; ++test) {
            const int at = firstTest + 2 * (test - 1);
            row.raw[test] = numberOrNone(query.value(at), &readable);
            row.tScores[test] = numberOrNone(query.value(at + 1), &readable);
        }
        if (readable)
            rows.push_back(std::move(row));
    }
    return rows;
}

RescoreSummary rescore(const QSqlDatabase& db, const Folders& folders, Prompter& prompter,
                       const QString& where, const SqlParams& params, ProgressDisplay* progress)
{
    const std::vector<StoredRow> rows = readRows(db, where, params);
    std::map<int, NormTableData> norms;
    for (const StoredRow& row : rows) {
        if (norms.contains(row.year))
            continue;
        const auto path = findNormFile(folders, row.year);
        if (!path)
            abortWithMessage(prompter, noNormsForYearText(row.year));
        norms.emplace(row.year, readNormFile(*path));
    }

    QStringList assignments;
    for (int test = 1; test <= TestCount; ++test)
        assignments << QString::fromLatin1(TestCodes[test]) + QStringLiteral("T=?");
    QSqlQuery update =
        prepareSql(db, QStringLiteral("UPDATE T_VREDNOST SET ") + assignments.join(QLatin1Char(',')) +
                           QStringLiteral(",XT=? WHERE ID_VREDNOST=?"));

    RescoreSummary summary;
    if (progress) {
        progress->setRange(int(rows.size()));
        progress->setPosition(0);
    }
    for (const StoredRow& row : rows) {
        const RowScores scores = scoreResultsRow(norms.at(row.year), row.road, row.sex, row.grade,
                                                 row.schoolType, row.birthDate, row.year, row.raw);
        ++summary.rows;
        if (scores.tScores != row.tScores || scores.xt != row.xt) {
            for (int test = 1; test <= TestCount; ++test)
                update.bindValue(test - 1,
                                 scores.tScores[test] ? QVariant(*scores.tScores[test]) : nullDouble());
            update.bindValue(TestCount, scores.xt ? QVariant(*scores.xt) : nullDouble());
            update.bindValue(TestCount + 1, row.id);
            execPrepared(update);
            ++summary.changed;
        }
        if (progress && (summary.rows % 200 == 0 || summary.rows == int(rows.size()))) {
            progress->setPosition(summary.rows);
            progress->repaint();
        }
    }
    return summary;
}

} // namespace

RescoreSummary rescorePupilResults(const QSqlDatabase& db, const Folders& folders, Prompter& prompter,
                                   int pupilId)
{
    return rescore(db, folders, prompter, QStringLiteral("v.ID_UCENEC=:p1"),
                   {{QStringLiteral(":p1"), pupilId}}, nullptr);
}

RescoreSummary rescoreGroupResults(const QSqlDatabase& db, const Folders& folders, Prompter& prompter,
                                   int groupId)
{
    return rescore(db, folders, prompter, QStringLiteral("v.ID_MERITEV=:p1"),
                   {{QStringLiteral(":p1"), groupId}}, nullptr);
}

RescoreSummary rescoreResultsRow(const QSqlDatabase& db, const Folders& folders, Prompter& prompter,
                                 int resultsId)
{
    return rescore(db, folders, prompter, QStringLiteral("v.ID_VREDNOST=:p1"),
                   {{QStringLiteral(":p1"), resultsId}}, nullptr);
}

RescoreSummary rescoreYearResults(const QSqlDatabase& db, const Folders& folders, Prompter& prompter,
                                  int fromYear, int toYear, ProgressDisplay& progress)
{
    return rescore(db, folders, prompter, QStringLiteral("m.LETO_MERITVE BETWEEN :p1 AND :p2"),
                   {{QStringLiteral(":p1"), fromYear}, {QStringLiteral(":p2"), toYear}}, &progress);
}

int resultsRowsInYears(const QSqlDatabase& db, int fromYear, int toYear)
{
    return scalar(db,
                  QStringLiteral("SELECT COUNT(*)\n") + FromJoined +
                      QStringLiteral("WHERE m.LETO_MERITVE BETWEEN :p1 AND :p2"),
                  {{QStringLiteral(":p1"), fromYear}, {QStringLiteral(":p2"), toYear}})
        .toInt();
}

} // namespace gibomer

// Reading and writing the reasons for tests not done.
#include "analysis/Exemptions.h"

#include "core/DataModule.h"
#include "core/Errors.h"
#include "core/Sql.h"
#include "core/TestTables.h"

namespace gibomer {

namespace {

// Looks up a test code case-insensitively against TestCodes[1..TestCount] and returns its number.
// Index 0 is never matched, so 0 can mean "not a known test" to every caller.
int testNumber(const QString& code)
{
    for (int i = 1; i <= TestCount; ++i)
        if (code.compare(QLatin1String(TestCodes[i]), Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

} // namespace

QStringList exemptionReasons()
{
    return {QStringLiteral("opravičen"), QStringLiteral("poškodba"), QStringLiteral("odsoten")};
}

// Both checks run before any SQL, so a bad test code or reason writes nothing. An empty reason
// deletes the row and returns whether one existed. Otherwise an upsert keyed on pupil, year and
// test replaces any earlier reason and always returns true.
bool setExemption(TDM& dm, int pupil, int year, const QString& test, const QString& reason)
{
    const int number = testNumber(test);
    if (number == 0)
        throw AppError(QStringLiteral("Neznan test: %1").arg(test));
    const QString trimmed = reason.trimmed();
    // The list check uses the trimmed reason, so " poškodba " is accepted. The error message
    // quotes the reason as the caller gave it.
    if (!trimmed.isEmpty() && !exemptionReasons().contains(trimmed))
        throw AppError(QStringLiteral("Neznan razlog: %1 (mogoči so %2).")
                           .arg(reason, exemptionReasons().join(QStringLiteral(", "))));
    const SqlParams key = {{QStringLiteral(":p1"), pupil},
                           {QStringLiteral(":p2"), year},
                           {QStringLiteral(":p3"), QString::fromLatin1(TestCodes[number])}};
    if (trimmed.isEmpty())
        return execSql(dm.db(),
                       QStringLiteral(
                           "DELETE FROM T_OPRAVICILO WHERE ID_UCENEC=:p1 AND LETO_MERITVE=:p2 AND TEST=:p3"),
                       key)
                   .numRowsAffected() > 0;
    SqlParams params = key;
    params.emplace_back(QStringLiteral(":p4"), trimmed);
    execSql(dm.db(),
            QStringLiteral(
                "INSERT INTO T_OPRAVICILO (ID_UCENEC,LETO_MERITVE,TEST,RAZLOG) VALUES (:p1,:p2,:p3,:p4) "
                "ON CONFLICT (ID_UCENEC,LETO_MERITVE,TEST) DO UPDATE SET RAZLOG=excluded.RAZLOG"),
            params);
    return true;
}

YearExemptions exemptionsOfYear(TDM& dm, int year)
{
    YearExemptions exemptions;
    QSqlQuery query = execSql(
        dm.db(), QStringLiteral("SELECT ID_UCENEC,TEST,RAZLOG FROM T_OPRAVICILO WHERE LETO_MERITVE=:p1"),
        {{QStringLiteral(":p1"), year}});
    while (query.next()) {
        const int number = testNumber(query.value(1).toString());
        // Rows whose code no longer matches a test are skipped rather than stored under number 0.
        if (number > 0)
            exemptions[{query.value(0).toInt(), number}] = query.value(2).toString();
    }
    return exemptions;
}

} // namespace gibomer

// The results row's scoring hook.
#include "scoring/ResultScoring.h"

#include "core/Dataset.h"
#include "core/Errors.h"
#include "core/Formats.h"
#include "core/TestTables.h"
#include "scoring/NormTable.h"
#include "scoring/ResultRanges.h"
#include "scoring/TScore.h"

namespace gibomer {

namespace {

// A raw result of the row: nullopt for an empty field.
std::optional<double> rawResult(const Dataset& results, const QString& code)
{
    const QVariant value = results.field(code);
    if (value.isNull() || value.toString().isEmpty())
        return std::nullopt;
    if (value.metaType().id() == QMetaType::QString) {
        if (const auto number = parseNumber(value.toString()))
            return number;
    } else {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return number;
    }
    throw ConversionError(QStringLiteral("\"%1\" ni veljavna vrednost za %2.").arg(value.toString(), code));
}

} // namespace

QDate birthDateFromField(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

void A_VNOSVBeforePost(Dataset& results, const Dataset& pupil, const Dataset& group, const Folders& folders,
                       Prompter& prompter)
{
    const int sex = pupil.field(QStringLiteral("SPOL")).toInt();
    const QDate birthDate = birthDateFromField(pupil.field(QStringLiteral("ROJSTVO")));
    const int grade = group.field(QStringLiteral("RAZRED")).toInt();
    const int schoolType = group.field(QStringLiteral("VRSTA")).toInt();
    const int year = group.field(QStringLiteral("LETO_MERITVE")).toInt();

    // Read every raw value before anything is set, so that an unreadable one
    // leaves the row as it was.
    TestValues raw;
    for (int test = 1; test <= TestCount; ++test)
        raw[test] = rawResult(results, QString::fromLatin1(TestCodes[test]));

    confirmPlausibleResults(folders, prompter, sex, normAgeGroup(grade, schoolType, birthDate, year), raw);
    LoadNormTable(folders, prompter, year);

    const RowScores scores =
        scoreResultsRow(NormTable(), ResultsRoad::Hand, sex, grade, schoolType, birthDate, year, raw);
    const QVariant none(QMetaType(QMetaType::Double));
    for (int test = 1; test <= TestCount; ++test) {
        const QString tField = QString::fromLatin1(TestCodes[test]) + QLatin1Char('T');
        results.setField(tField, scores.tScores[test] ? QVariant(*scores.tScores[test]) : none);
    }
    results.setField(QStringLiteral("XT"), scores.xt ? QVariant(*scores.xt) : none);
    // Scored by the hand rule now, whichever road wrote the row first.
    if (results.hasField(QStringLiteral("VNOS")))
        results.setField(QStringLiteral("VNOS"), int(ResultsRoad::Hand));
}

} // namespace gibomer

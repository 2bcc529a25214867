// Norm tables from a model of LMS distributions, and their listing.
#include "scoring/NormModel.h"

#include "core/Errors.h"
#include "core/Formats.h"
#include "core/TestTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace gibomer {

double NormModelEntry::quantile(double z) const
{
    if (l == 0)
        return m * std::exp(s * z);
    const double base = 1.0 + l * s * z;
    if (base <= 0)
        return std::numeric_limits<double>::quiet_NaN();
    return m * std::pow(base, 1.0 / l);
}

double NormModelEntry::mean() const
{
    if (l == 1)
        return m;
    // Trapezoid rule over z in [-8, 8]: far finer than the model's own precision.
    constexpr int Steps = 4000;
    double sum = 0;
    double weight = 0;
    for (int k = 0; k <= Steps; ++k) {
        const double z = -8.0 + 16.0 * k / Steps;
        const double x = quantile(z);
        const double density = std::exp(-z * z / 2.0) * (k == 0 || k == Steps ? 0.5 : 1.0);
        sum += density * (std::isnan(x) ? 0.0 : std::max(0.0, x));
        weight += density;
    }
    return sum / weight;
}

NormModelEntry NormModelEntry::normal(double mean, double sd)
{
    return {1.0, mean, sd == 0 ? 0.0 : sd / mean};
}

void NormModel::add(int sex, int age, int test, NormModelEntry entry)
{
    m_entries[{sex, age, test}] = entry;
}

bool NormModel::contains(int sex, int age, int test) const
{
    return m_entries.count({sex, age, test}) > 0;
}

std::optional<NormModelEntry> NormModel::nearest(int sex, int age, int test) const
{
    std::optional<NormModelEntry> best;
    int bestDistance = 0;
    for (int other = FirstNormAge; other <= LastNormAge; ++other) {
        const auto it = m_entries.find({sex, other, test});
        if (it == m_entries.end())
            continue;
        const int distance = std::abs(other - age);
        if (!best || distance < bestDistance) {
            best = it->second;
            bestDistance = distance;
        }
    }
    return best;
}

namespace {

AppError lineError(const QString& source, int line, const QString& what)
{
    return AppError(
        QStringLiteral("%1, vrstica %2: %3").arg(QDir::toNativeSeparators(source)).arg(line).arg(what));
}

std::optional<double> finiteNumber(const QString& text)
{
    const auto value = parseNumber(text);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

NormModelEntry lmsEntry(const QStringList& fields, const QString& source, int line)
{
    const auto l = finiteNumber(fields[4]);
    const auto m = finiteNumber(fields[5]);
    const auto s = finiteNumber(fields[6]);
    if (!l || *l < -5 || *l > 5)
        throw lineError(source, line, QStringLiteral("L \"%1\" ni število od -5 do 5.").arg(fields[4]));
    if (!m || *m <= 0)
        throw lineError(source, line,
                        QStringLiteral("mediana M \"%1\" ni pozitivno število.").arg(fields[5]));
    if (!s || *s < 0 || *s > 2)
        throw lineError(source, line,
                        QStringLiteral("koeficient variacije S \"%1\" ni število od 0 do 2.").arg(fields[6]));
    return {*l, *m, *s};
}

NormModelEntry normalEntry(const QStringList& fields, const QString& source, int line)
{
    const auto mean = finiteNumber(fields[4]);
    const auto sd = finiteNumber(fields[5]);
    if (!mean)
        throw lineError(source, line, QStringLiteral("povprečje \"%1\" ni število.").arg(fields[4]));
    if (!sd || *sd < 0)
        throw lineError(source, line,
                        QStringLiteral("standardni odklon \"%1\" ni nenegativno število.").arg(fields[5]));
    if (*mean <= 0 && *sd > 0)
        throw lineError(source, line,
                        QStringLiteral("povprečje mora biti pozitivno, kadar je odklon večji od 0."));
    return NormModelEntry::normal(*mean, *sd);
}

} // namespace

NormModel parseNormModel(const QByteArray& text, const QString& sourceName)
{
    QString content = QString::fromUtf8(text);
    if (content.startsWith(QChar(0xfeff)))
        content.remove(0, 1);
    const QStringList lines = content.split(QLatin1Char('\n'));
    NormModel model;
    bool headerSeen = false;
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        const int lineNumber = n + 1;
        if (line.isEmpty())
            continue;
        const QChar separator = line.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
        QStringList fields = line.split(separator);
        for (QString& field : fields)
            field = field.trimmed();
        if (!headerSeen) {
            headerSeen = true;
            if (!parseInteger(fields.value(0)))
                continue; // the header
        }
        if (fields.size() != 7 && fields.size() != 6)
            throw lineError(
                sourceName, lineNumber,
                QStringLiteral("pričakovanih je sedem polj (spol, starost, test, oznaka, L, M, S) "
                               "ali šest (spol, starost, test, oznaka, povprečje, standardni "
                               "odklon), vrstica jih ima %1.")
                    .arg(fields.size()));
        const auto sex = parseInteger(fields[0]);
        const auto age = parseInteger(fields[1]);
        const auto test = parseInteger(fields[2]);
        if (!sex || (*sex != 1 && *sex != 2))
            throw lineError(sourceName, lineNumber, QStringLiteral("spol mora biti 1 ali 2."));
        if (!age || *age < FirstNormAge || *age > LastNormAge)
            throw lineError(
                sourceName, lineNumber,
                QStringLiteral("starost mora biti od %1 do %2.").arg(FirstNormAge).arg(LastNormAge));
        if (!test || *test < 1 || *test > TestCount)
            throw lineError(sourceName, lineNumber,
                            QStringLiteral("test mora biti od 1 do %1.").arg(TestCount));
        const QString code = QString::fromLatin1(TestCodes[*test]);
        if (!fields[3].isEmpty() && fields[3].compare(code, Qt::CaseInsensitive) != 0)
            throw lineError(
                sourceName, lineNumber,
                QStringLiteral("oznaka %1 ne ustreza testu %2 (%3).").arg(fields[3]).arg(*test).arg(code));
        const NormModelEntry entry = fields.size() == 7 ? lmsEntry(fields, sourceName, lineNumber)
                                                        : normalEntry(fields, sourceName, lineNumber);
        if (model.contains(*sex, *age, *test))
            throw lineError(sourceName, lineNumber,
                            QStringLiteral("spol %1, starost %2 in test %3 so že navedeni.")
                                .arg(*sex)
                                .arg(*age)
                                .arg(*test));
        model.add(*sex, *age, *test, entry);
    }
    return model;
}

NormModel readNormModel(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(
            QStringLiteral("Datoteke \"%1\" ni mogoče odpreti.").arg(QDir::toNativeSeparators(path)),
            file.errorString());
    return parseNormModel(file.readAll(), path);
}

double normModelValue(const NormModelEntry& entry, int tIndex)
{
    const double value = entry.quantile((tIndex - 50) / 10.0);
    if (std::isnan(value))
        return 0.0;
    return std::max(0.0, std::round(value * 100.0) / 100.0);
}

NormTableData buildNormTable(const NormModel& model, QStringList* notes)
{
    NormTableData table;
    for (int sex = 1; sex <= NormSexes; ++sex) {
        for (int test = 1; test <= TestCount; ++test) {
            for (int age = FirstNormAge; age <= LastNormAge; ++age) {
                const std::optional<NormModelEntry> entry = model.nearest(sex, age, test);
                if (!entry) {
                    if (notes && age == FirstNormAge)
                        notes->append(
                            QStringLiteral("Spol %1, test %2 (%3): ni podatkov, norme ostanejo prazne (-1).")
                                .arg(sex)
                                .arg(test)
                                .arg(QString::fromLatin1(TestCodes[test])));
                    continue;
                }
                if (notes && !model.contains(sex, age, test))
                    notes->append(
                        QStringLiteral("Spol %1, starost %2, test %3 (%4): vzeta najbližja starost.")
                            .arg(sex)
                            .arg(age)
                            .arg(test)
                            .arg(QString::fromLatin1(TestCodes[test])));
                const int group = age - FirstNormAge + 1;
                for (int i = FirstTIndex; i <= LastTIndex; ++i)
                    table.set(sex, group, test, i, normModelValue(*entry, i));
                const auto row = table.row(sex, group, test);
                if (notes && model.contains(sex, age, test) &&
                    std::adjacent_find(row.begin(), row.end(), std::greater_equal<double>()) != row.end())
                    notes->append(
                        QStringLiteral("Spol %1, starost %2, test %3 (%4): vrednosti ne naraščajo povsod "
                                       "(porazdelitev seže do 0), T-vrednosti tam niso zanesljive.")
                            .arg(sex)
                            .arg(age)
                            .arg(test)
                            .arg(QString::fromLatin1(TestCodes[test])));
            }
        }
    }
    return table;
}

void writeNormFile(const NormTableData& table, const QString& path)
{
    const QByteArray bytes = table.toBytes();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IoError(QStringLiteral("Datoteke z normami \"%1\" ni mogoče zapisati.")
                          .arg(QDir::toNativeSeparators(path)),
                      file.errorString());
}

namespace {

QString formatNormValue(double value)
{
    if (value == NoNormValue)
        return QStringLiteral("-1");
    QString text = QString::number(std::round(value * 1000.0) / 1000.0, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString testTitle(int test)
{
    return QString::fromLatin1(TestCodes[test]) +
           (scoreFallsWithValue(test) ? QStringLiteral("*") : QString());
}

} // namespace

QString dumpNormTable(const NormTableData& table, const NormDumpFilter& filter)
{
    QString out;
    QTextStream stream(&out);
    const auto chosen = [](const std::optional<int>& only, int value) { return !only || *only == value; };
    const bool oneTest = filter.test.has_value();
    constexpr int Width = 9;
    for (int sex = 1; sex <= NormSexes; ++sex) {
        if (!chosen(filter.sex, sex))
            continue;
        for (int age = FirstNormAge; age <= LastNormAge; ++age) {
            if (!chosen(filter.age, age))
                continue;
            const int group = age - FirstNormAge + 1;
            stream << QStringLiteral("Spol %1 (%2), starost %3 (starostna skupina %4)")
                          .arg(sex)
                          .arg(sex == 1 ? QStringLiteral("dečki") : QStringLiteral("deklice"))
                          .arg(age)
                          .arg(group);
            if (oneTest)
                stream << QStringLiteral(", test %1 (%2)")
                              .arg(*filter.test)
                              .arg(QString::fromLatin1(TestCodes[*filter.test]));
            stream << '\n';
            if (oneTest) {
                stream << QStringLiteral("%1%2%3\n")
                              .arg(QStringLiteral("indeks"), 6)
                              .arg(QStringLiteral("T"), 5)
                              .arg(QStringLiteral("vrednost"), Width + 2);
                for (int i = FirstTIndex; i <= LastTIndex; ++i)
                    stream << QStringLiteral("%1%2%3\n")
                                  .arg(i, 6)
                                  .arg(scoreFallsWithValue(*filter.test) ? 100 - i : i, 5)
                                  .arg(formatNormValue(table.at(sex, group, *filter.test, i)), Width + 2);
            } else {
                stream << QStringLiteral("%1%2%3")
                              .arg(QStringLiteral("indeks"), 6)
                              .arg(QStringLiteral("T"), 5)
                              .arg(QStringLiteral("T*"), 5);
                for (int test = 1; test <= TestCount; ++test)
                    stream << QStringLiteral("%1").arg(testTitle(test), Width);
                stream << '\n';
                for (int i = FirstTIndex; i <= LastTIndex; ++i) {
                    stream << QStringLiteral("%1%2%3").arg(i, 6).arg(i, 5).arg(100 - i, 5);
                    for (int test = 1; test <= TestCount; ++test)
                        stream << QStringLiteral("%1").arg(formatNormValue(table.at(sex, group, test, i)),
                                                           Width);
                    stream << '\n';
                }
                stream << QStringLiteral(
                    "* manjša vrednost je boljša: T* = 100 - indeks; drugod T = indeks.\n");
            }
            stream << '\n';
        }
    }
    stream.flush();
    return out;
}

} // namespace gibomer

// Reading the plausibility rules of raw results, and generating the shipped file.
#include "scoring/PlausibilityRules.h"

#include "core/Errors.h"
#include "core/Formats.h"
#include "core/TestTables.h"
#include "scoring/NormModel.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace gibomer {

namespace {

// The standard normal deviate of the 99.5th percentile.
constexpr double SoftZ = 2.5758293035489;

struct HardLimit
{
    double low;
    double high;
    const char* source;
};

// Per test 1..11, in the exchange units: what no schoolchild can reach.
const std::array<HardLimit, TestCount + 1> HardLimits = {{
    {0, 0, ""},
    {800, 2300, "ocena: šolar ni nižji od 80 cm in ne višji od 230 cm"},
    {100, 2500, "ocena: šolar ne tehta manj kot 10 kg in ne več kot 250 kg"},
    {1, 80, "merilo za kožno gubo (kaliper) seže do 80 mm"},
    {1, 80, "ocena: več kot 80 dotikov v 20 s ni mogoče"},
    {20, 400, "najdaljši skoki odraslih z mesta merijo okrog 3,7 m"},
    {40, 1800, "ocena: poligon nazaj ni mogoč v manj kot 4 s; dlje od 3 min ga ne merimo"},
    {0, 120, "ocena: več kot 120 dvigov trupa v 60 s ni mogoče"},
    {0, 99, "merilo na klopi sega od 0 do 99 cm (ploskev klopi pri 40 cm)"},
    {0, 600, "ocena: vesa v zgibi ne traja več kot 10 min"},
    {60, 300, "svetovni rekord v teku na 60 m je 6,34 s"},
    {75, 900, "najboljši teki odraslih na 600 m trajajo okrog 73 s"},
}};

AppError lineError(const QString& source, int line, const QString& what)
{
    return AppError(
        QStringLiteral("%1, vrstica %2: %3").arg(QDir::toNativeSeparators(source)).arg(line).arg(what));
}

QString number(double value)
{
    return formatGeneral(value);
}

} // namespace

QString PlausibilityRules::fileName()
{
    return QStringLiteral("meje-rezultatov.csv");
}

void PlausibilityRules::add(int sex, int age, int test, PlausibilityRule rule)
{
    m_rules[{sex, age, test}] = std::move(rule);
}

const PlausibilityRule* PlausibilityRules::rule(int sex, int age, int test) const
{
    const auto it = m_rules.find({sex, age, test});
    return it == m_rules.end() ? nullptr : &it->second;
}

Plausibility PlausibilityRules::check(int sex, int age, int test, double value) const
{
    const PlausibilityRule* found = rule(sex, age, test);
    if (!found)
        return Plausibility::Ordinary;
    if (!found->hard.contains(value))
        return Plausibility::Impossible;
    return found->soft.contains(value) ? Plausibility::Ordinary : Plausibility::Unusual;
}

PlausibilityRules PlausibilityRules::parse(const QByteArray& text, const QString& sourceName)
{
    QString content = QString::fromUtf8(text);
    if (content.startsWith(QChar(0xfeff)))
        content.remove(0, 1);
    const QStringList lines = content.split(QLatin1Char('\n'));
    PlausibilityRules rules;
    bool headerSeen = false;
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        const int lineNumber = n + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first separator decides: a file with decimal commas separates by semicolons.
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        const QChar separator =
            semicolon >= 0 && (comma < 0 || semicolon < comma) ? QLatin1Char(';') : QLatin1Char(',');
        QStringList fields = line.split(separator);
        // The source is the rest of the line after the eighth field, separators and all.
        const QString source = fields.size() > 8 ? fields.mid(8).join(separator).trimmed() : QString();
        for (QString& field : fields)
            field = field.trimmed();
        if (!headerSeen) {
            headerSeen = true;
            if (!parseInteger(fields.value(0)))
                continue; // the header
        }
        if (fields.size() < 8)
            throw lineError(
                sourceName, lineNumber,
                QStringLiteral("pričakovanih je vsaj osem polj (spol, starost, test, oznaka, trda "
                               "od, trda do, mehka od, mehka do), vrstica jih ima %1.")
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
        double bounds[4] = {};
        for (int k = 0; k < 4; ++k) {
            const auto value = parseNumber(fields[4 + k]);
            if (!value || !std::isfinite(*value))
                throw lineError(sourceName, lineNumber,
                                QStringLiteral("meja \"%1\" ni število.").arg(fields[4 + k]));
            bounds[k] = *value;
        }
        const ValueRange hard{bounds[0], bounds[1]};
        const ValueRange soft{bounds[2], bounds[3]};
        if (hard.low > hard.high || soft.low > soft.high)
            throw lineError(sourceName, lineNumber, QStringLiteral("spodnja meja je večja od zgornje."));
        if (soft.low < hard.low || soft.high > hard.high)
            throw lineError(sourceName, lineNumber,
                            QStringLiteral("mehki razpon mora ležati znotraj trdega."));
        if (rules.rule(*sex, *age, *test))
            throw lineError(sourceName, lineNumber,
                            QStringLiteral("spol %1, starost %2 in test %3 so že navedeni.")
                                .arg(*sex)
                                .arg(*age)
                                .arg(*test));
        rules.add(*sex, *age, *test, {hard, soft, source});
    }
    return rules;
}

PlausibilityRules PlausibilityRules::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Datoteke z mejami rezultatov \"%1\" ni mogoče odpreti.")
                          .arg(QDir::toNativeSeparators(path)),
                      file.errorString());
    return parse(file.readAll(), path);
}

QString plausibilityRulesFile(const NormModel& model)
{
    QStringList units;
    for (int test = 1; test <= TestCount; ++test)
        units << QStringLiteral("%1 %2").arg(QLatin1String(TestCodes[test]),
                                             QString::fromUtf8(TestUnits[test]));
    QString text =
        QStringLiteral(
            "# Meje rezultatov: za vsak spol (1 dečki, 2 deklice), starost (7..20, kot pri normah) in test\n"
            "# trdi razpon (vrednost zunaj njega ni mogoča: pri ročnem vnosu je zavrnjena) in mehki razpon\n"
            "# (vrednost zunaj njega je nenavadna: program vpraša, ali je prava). Meje so vključene.\n"
            "# Enote so enote izmenjave: %1.\n"
            "# Mehki razpon je 0,5. do 99,5. percentil privzetega modela norm (data/norm-model.csv),\n"
            "# razširjen na cele enote. Datoteko lahko šola popravi; vrstica, ki je ni, ne preverja "
            "ničesar.\n"
            "# Polja loči vejica; kdor piše decimalke z vejico, naj polja loči s podpičjem.\n"
            "# Datoteko je zapisal gibomer-norms limits.\n"
            "spol,starost,test,oznaka,trda_od,trda_do,mehka_od,mehka_do,vir\n")
            .arg(units.join(QStringLiteral(", ")));
    for (int sex = 1; sex <= 2; ++sex) {
        for (int age = FirstNormAge; age <= LastNormAge; ++age) {
            for (int test = 1; test <= TestCount; ++test) {
                const auto entry = model.nearest(sex, age, test);
                if (!entry)
                    continue;
                const HardLimit& hard = HardLimits[test];
                const auto bounded = [&](double value, double fallback) {
                    return std::isnan(value) ? fallback : std::clamp(value, hard.low, hard.high);
                };
                const double low = bounded(std::floor(entry->quantile(-SoftZ)), hard.low);
                const double high = bounded(std::ceil(entry->quantile(SoftZ)), hard.high);
                text += QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,mehka: model P0,5–P99,5; trda: %9\n")
                            .arg(sex)
                            .arg(age)
                            .arg(test)
                            .arg(QLatin1String(TestCodes[test]))
                            .arg(number(hard.low), number(hard.high), number(low), number(high),
                                 QString::fromUtf8(hard.source));
            }
        }
    }
    return text;
}

} // namespace gibomer

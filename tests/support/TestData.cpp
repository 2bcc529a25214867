// The shared test-data builder: rows, ready-made schools, norm, exchange and
// archive files.
#include "support/TestData.h"

#include "core/Formats.h"
#include "core/SqliteStatement.h"
#include "core/TestTables.h"
#include "core/TextKeys.h"
#include "exchange/ResultsString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>
#include <zip.h>

namespace gibomer::test {

namespace {

// INSERT of the given columns, each bound as a parameter.
QSqlQuery insertRow(TDM& dm, const QString& table, const QList<std::pair<QString, QVariant>>& columns)
{
    QStringList names, holders;
    SqlParams params;
    for (const auto& [name, value] : columns) {
        names << name;
        holders << QLatin1Char(':') + name;
        params.emplace_back(holders.last(), value);
    }
    return execSql(dm.db(),
                   QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, names.join(QLatin1Char(',')), holders.join(QLatin1Char(','))),
                   params);
}

int insertedId(TDM& dm, const QString& column, const QString& table, std::optional<int> id,
               const QList<std::pair<QString, QVariant>>& columns)
{
    const int key = id ? *id : dm.NextId(column, table);
    QList<std::pair<QString, QVariant>> all{{column, key}};
    all << columns;
    insertRow(dm, table, all);
    return key;
}

QVariant orNull(const QVariant& value)
{
    return value.isValid() ? value : nullDouble();
}

} // namespace

ResultValues everyTest(const QVariant& value, const ResultValues& overrides)
{
    ResultValues values;
    bool allMotor = value.isValid();
    for (int t = 1; t <= TestCount; ++t) {
        const QString code = QString::fromLatin1(TestCodes[t]);
        for (const QString& column : {code, code + QLatin1Char('T')}) {
            const QVariant v = overrides.contains(column) ? overrides[column] : value;
            values[column] = v;
            if (t >= FirstMotorTest && column.endsWith(QLatin1Char('T')) && !v.isValid())
                allMotor = false;
        }
    }
    values[QStringLiteral("XT")] = allMotor ? value : QVariant();
    if (overrides.contains(QStringLiteral("XT")))
        values[QStringLiteral("XT")] = overrides[QStringLiteral("XT")];
    return values;
}

int addPupil(TDM& dm, const Pupil& p)
{
    return insertedId(dm, QStringLiteral("ID_UCENEC"), QStringLiteral("T_UCENEC"), p.id,
                      {{QStringLiteral("PRIIMEK"), p.priimek},
                       {QStringLiteral("IME"), p.ime},
                       {QStringLiteral("ROJSTVO"), orNull(p.rojstvo)},
                       {QStringLiteral("SPOL"), p.spol},
                       {QStringLiteral("VNOS"), orNull(p.vnos)}});
}

int addGroup(TDM& dm, const Group& g)
{
    return insertedId(dm, QStringLiteral("ID_MERITEV"), QStringLiteral("T_MERITEV"), g.id,
                      {{QStringLiteral("ID_SOLA"), orNull(g.sola)},
                       {QStringLiteral("LETO_MERITVE"), g.leto},
                       {QStringLiteral("RAZRED"), g.razred},
                       {QStringLiteral("ODDELEK"), g.oddelek},
                       {QStringLiteral("VRSTA"), g.vrsta}});
}

int addResults(TDM& dm, int pupil, int group, const ResultValues& values, std::optional<int> id)
{
    QList<std::pair<QString, QVariant>> columns{{QStringLiteral("ID_UCENEC"), pupil},
                                                {QStringLiteral("ID_MERITEV"), group}};
    for (auto it = values.begin(); it != values.end(); ++it)
        columns.append({it.key(), orNull(it.value())});
    return insertedId(dm, QStringLiteral("ID_VREDNOST"), QStringLiteral("T_VREDNOST"), id, columns);
}

TestSchool::TestSchool(TestFolder::Norms norms) : folder(norms), dm(folder.openDataModule(prompter)) {}

void TestSchool::normFile(const NormTableData& table, const QString& name) const
{
    writeNorms(folder, table, name);
}

QVariant TestSchool::value(const QString& sql, const SqlParams& params) const
{
    return scalar(dm->db(), sql, params);
}

int TestSchool::count(const QString& table, const QString& where) const
{
    return value(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                 (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toInt();
}

void TestSchool::exec(const QString& sql, const SqlParams& params) const
{
    execSql(dm->db(), sql, params);
}

QList<int> TestSchool::ids(const QString& sql) const
{
    QList<int> result;
    QSqlQuery query = execSql(dm->db(), sql);
    while (query.next())
        result << query.value(0).toInt();
    return result;
}

void fillSmallSchool(TDM& dm)
{
    // Shipped reference rows and bands would blur the hand-worked figures.
    execSql(dm.db(), QStringLiteral("DELETE FROM T_REFERENCNE"));
    execSql(dm.db(), QStringLiteral("DELETE FROM T_VREDNOTENJE"));
    const std::tuple<int, int, int, const char*> groups[] = {
        {1, 2019, 1, "A"}, {2, 2019, 1, "B"}, {3, 2020, 2, "A"}, {4, 2020, 2, "B"}, {5, 2021, 3, "A"}};
    for (const auto& [id, leto, razred, oddelek] : groups)
        addGroup(
            dm,
            {.id = id, .leto = leto, .razred = razred, .oddelek = QString::fromLatin1(oddelek), .vrsta = 1});
    addPupil(dm, {.id = 1, .priimek = "KOŠIR", .ime = "ANA", .rojstvo = "2012-03-04", .spol = Girl});
    addPupil(dm, {.id = 2, .priimek = "NOVAK", .ime = "BOR", .rojstvo = "2012-05-06", .spol = Boy});
    addPupil(dm, {.id = 3, .priimek = "ZUPAN", .ime = "CENE", .rojstvo = "2012-07-08", .spol = Boy});
    addPupil(dm, {.id = 4, .priimek = "KRAJNC", .ime = "DANA", .rojstvo = "2012-01-02", .spol = Girl});
    addPupil(dm, {.id = 5, .priimek = "BREZ", .ime = "EVA", .rojstvo = "2011-09-10", .spol = Girl});
    const QVariant none;
    addResults(dm, 1, 1, everyTest(60, {{"ATV", 150}}));
    addResults(dm, 2, 1, everyTest(40, {{"ATV", none}, {"ATVT", none}}));
    addResults(dm, 3, 1, everyTest(50, {{"ATV", 130}}));
    addResults(dm, 4, 2, everyTest(70, {{"ATV", 160}, {"SDMT", 0}}));
    addResults(dm, 1, 3, everyTest(60, {{"ATV", 155}, {"T60T", none}, {"T600T", 80}}));
    addResults(dm, 2, 3, everyTest(40, {{"ATV", 145}, {"T60T", none}, {"T600T", 60}}));
    addResults(dm, 3, 4, everyTest(50, {{"ATV", 135}, {"DPRT", none}}));
    addResults(dm, 4, 4, everyTest(70, {{"ATV", 165}, {"DPRT", none}}));
    addResults(dm, 1, 5, everyTest(62, {{"ATV", 160}}));
    addResults(dm, 2, 5, everyTest(none, {{"ATV", 150}}));

    for (auto [leto, razred, spol, atv] :
         {std::tuple{2019, 1, Girl, 120}, {2020, 2, Girl, 130}, {2019, 1, Boy, 200}})
        execSql(dm.db(),
                QStringLiteral("INSERT INTO T_REFERENCNE (LETO,RAZREDABS,SPOL,ATV) VALUES (:l,:r,:s,:a)"),
                {{":l", leto}, {":r", razred}, {":s", spol}, {":a", atv}});
    for (auto [t, xt, boljsi] : {std::tuple{40, 45, 20}, {50, 50, 50}, {60, 55, 80}})
        execSql(dm.db(), QStringLiteral("INSERT INTO T_VREDNOTENJE (VRSTA,BOLJSI,T,XT) VALUES (1,:b,:t,:x)"),
                {{":b", boljsi}, {":t", t}, {":x", xt}});
    dm.openEvaluationBands();
}

int fillGeneratedSchool(TDM& dm, int firstYear, int years, int classes, int pupils, quint32 seed)
{
    QRandomGenerator random(seed);
    Transaction transaction(dm.db());
    // On SQLite's own interface: a national-size school has millions of rows.
    SqliteStatement group(dm.db(), QStringLiteral("INSERT INTO T_MERITEV (ID_MERITEV,LETO_MERITVE,RAZRED,"
                                                  "ODDELEK,VRSTA) VALUES (?,?,?,?,1)"));
    // The name keys go in with the row, so the key trigger has nothing to do.
    SqliteStatement pupil(dm.db(), QStringLiteral("INSERT INTO T_UCENEC (ID_UCENEC,IME,PRIIMEK,ROJSTVO,SPOL,"
                                                  "IME_KLJUC,PRIIMEK_KLJUC) VALUES (?,?,?,?,?,?,?)"));
    QStringList cols{QStringLiteral("ID_UCENEC"), QStringLiteral("ID_MERITEV")};
    for (int t = 1; t <= TestCount; ++t)
        cols << QString::fromLatin1(TestCodes[t]) << QString::fromLatin1(TestCodes[t]) + QLatin1Char('T');
    cols << QStringLiteral("XT");
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    SqliteStatement result(dm.db(), QStringLiteral("INSERT INTO T_VREDNOST (%1) VALUES (%2)")
                                        .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    // A pupil is known by the year they started grade 1, class and place.
    auto pupilId = [&](int startYear, int c, int p) {
        return ((startYear - firstYear + 9) * classes + c) * pupils + p + 1;
    };
    QSet<int> madePupils;
    int groupId = 0, rows = 0;
    for (int y = firstYear; y < firstYear + years; ++y) {
        // Each year's level differs a little, so that the charts show change.
        const double yearShift = (random.generateDouble() - 0.5) * 10;
        for (int grade = 1; grade <= 9; ++grade) {
            for (int c = 0; c < classes; ++c) {
                group.bind(1, ++groupId);
                group.bind(2, y);
                group.bind(3, grade);
                group.bind(4, QString(QChar('A' + c % 26)));
                group.exec();
                for (int p = 0; p < pupils; ++p) {
                    const int startYear = y - grade + 1;
                    const int id = pupilId(startYear, c, p);
                    if (!madePupils.contains(id)) {
                        madePupils.insert(id);
                        const QByteArray ime = "IME" + QByteArray::number(id);
                        const QByteArray priimek = "PRIIMEK" + QByteArray::number(id);
                        pupil.bind(1, id);
                        pupil.bindText(2, ime);
                        pupil.bindText(3, priimek);
                        pupil.bindText(
                            4, QDate(startYear - 6, 1 + p % 12, 1 + p % 28).toString(Qt::ISODate).toUtf8());
                        pupil.bind(5, p % 2);
                        pupil.bindText(6, textKeyUtf8(ime));
                        pupil.bindText(7, textKeyUtf8(priimek));
                        pupil.exec();
                    }
                    result.bind(1, id);
                    result.bind(2, groupId);
                    double motorSum = 0;
                    bool allMotor = true;
                    for (int t = 1; t <= TestCount; ++t) {
                        const bool missing = random.bounded(40) == 0;
                        const double raw = 100 + grade * 10 + random.bounded(50);
                        const double score = std::clamp(
                            std::round(50 + yearShift + (random.generateDouble() - 0.5) * 30), 11.0, 89.0);
                        if (missing) {
                            result.bindNull(2 * t + 1);
                            result.bindNull(2 * t + 2);
                        } else {
                            result.bind(2 * t + 1, raw);
                            result.bind(2 * t + 2, score);
                        }
                        if (t >= FirstMotorTest) {
                            motorSum += score;
                            allMotor = allMotor && !missing;
                        }
                    }
                    if (allMotor)
                        result.bind(2 * TestCount + 3, std::round(motorSum / 8 * 100) / 100);
                    else
                        result.bindNull(2 * TestCount + 3);
                    result.exec();
                    ++rows;
                }
            }
        }
    }
    transaction.commit();
    return rows;
}

NormTableData identityNorms(double offset)
{
    NormTableData table;
    for (int sex = 1; sex <= NormSexes; ++sex)
        for (int age = 1; age <= NormAgeGroups; ++age)
            for (int test = 1; test <= NormTests; ++test)
                for (int i = FirstTIndex; i <= LastTIndex; ++i)
                    table.set(sex, age, test, i, offset + i);
    return table;
}

int rawFor(int test, int t)
{
    return scoreFallsWithValue(test) ? 100 - t : t;
}

void writeNorms(const TestFolder& folder, const NormTableData& table, const QString& name)
{
    folder.writeFile(QStringLiteral("data/baza/") + name, table.toBytes());
}

QString resultsFor(const std::array<int, 8>& motorT)
{
    QStringList cells;
    for (int i = 1; i <= 3; ++i)
        cells << QString::number(rawFor(i, 50));
    for (int i = 4; i <= TestCount; ++i) {
        const int t = motorT[i - 4];
        cells << (t < 0 ? QString() : QString::number(rawFor(i, t)));
    }
    return PackResultsFromCells(cells);
}

void stage(TDM& dm, const std::vector<Staged>& records)
{
    StagingTable& table = dm.RxMMeritve();
    table.clear();
    // Each insert goes in front of the current record: insert from the back.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        StagedRecord& r = table.insert();
        r.setPriimek(it->priimek);
        r.setIme(it->ime);
        if (it->rojstvo.isValid())
            r.setRojstvo(serialFromDate(it->rojstvo));
        if (it->razred >= 0)
            r.setRazred(it->razred);
        r.setOddelek(it->oddelek);
        r.setLeto(it->leto);
        r.setSola(it->sola);
        if (it->vrsta >= 0)
            r.setVrsta(it->vrsta);
        r.setSpol(it->spol);
        r.setMeritve(it->meritve);
    }
}

QByteArray exchangeLine(const QByteArray& nameBlock, char razred, char oddelek, const QByteArray& year2)
{
    return QByteArray(" 12349") + razred + oddelek + "0503995505" + "123" +
           nameBlock.leftJustified(20, ' ', true) + "145231229211803453211107123456" + year2;
}

QByteArray exchangeFile(const QList<QByteArray>& lines)
{
    QByteArray file;
    for (const QByteArray& line : lines)
        file += line + "\r\n";
    return file;
}

QString makeArchive(ArchiveTool tool, const QString& workFolder, const QList<ArchiveMember>& members,
                    const QString& password, Packing packing)
{
    const bool stored = packing == Packing::Stored;
    const QString program = tool == ArchiveTool::Zip ? QStringLiteral("zip") : QStringLiteral("7z");
    if (QStandardPaths::findExecutable(program).isEmpty())
        return {};
    const QString root = workFolder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString inside = root + QStringLiteral("/in");
    QDir().mkpath(inside);
    QStringList names;
    for (const ArchiveMember& m : members) {
        const QString path = QDir::cleanPath(inside + QLatin1Char('/') + m.storedName);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(m.content) != m.content.size())
            return {};
        names << m.storedName;
    }
    const QString archive = root + QStringLiteral("/archive.zip");
    QStringList args;
    if (tool == ArchiveTool::Zip)
        args << QStringLiteral("-q") << (stored ? QStringLiteral("-0") : QStringLiteral("-6"))
             << QStringLiteral("-P") << password << archive << names;
    else
        args << QStringLiteral("a") << QStringLiteral("-tzip") << QStringLiteral("-mem=AES256")
             << (stored ? QStringLiteral("-mx=0") : QStringLiteral("-mx=5"))
             << (QStringLiteral("-p") + password) << archive << names;
    QProcess process;
    process.setWorkingDirectory(inside);
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return {};
    }
    return archive;
}

bool writeZip(const QString& path, const QList<ArchiveMember>& members)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const ArchiveMember& m : members) {
        // ZIP_SOURCE_BUFFER keeps no copy: the members' bytes live until zip_close.
        zip_source_t* source = zip_source_buffer(zip, m.content.constData(), m.content.size(), 0);
        if (!source || zip_file_add(zip, m.storedName.toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

} // namespace gibomer::test

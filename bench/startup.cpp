// Benchmark of what every start does to the database after the upgrades: the
// full integrity check and the comparison of every name key with its name,
// on a large school (20,000 pupils, 100,000 results rows); then the same start
// after the keys have all been emptied (the first start after the upgrade that
// adds them) and after another program renamed 1,000 pupils.
#include "core/DataModule.h"
#include "core/Prompter.h"
#include "core/Sql.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstdio>

using namespace gibomer;

namespace {

constexpr int Pupils = 20000;
constexpr int ResultsPerPupil = 5;

class CountingPrompter : public Prompter
{
public:
    int messages = 0;
    void message(const QString&) override { ++messages; }
    bool confirm(const QString&) override { return false; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QStringList openFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<int> choosePupil(const QList<PupilCandidate>&) override { return std::nullopt; }
};

void fill(TDM& dm)
{
    Transaction transaction(dm.db());
    execSql(dm.db(), QStringLiteral("INSERT INTO T_MERITEV (ID_MERITEV, LETO_MERITVE, RAZRED, ODDELEK) "
                                    "WITH RECURSIVE n(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM n WHERE value < 3600) "
                                    "SELECT value, 2000 + value / 180, 1 + value % 9, char(65 + value % 20) FROM n"));
    QSqlQuery pupil(dm.db());
    pupil.prepare(QStringLiteral("INSERT INTO T_UCENEC (ID_UCENEC, PRIIMEK, IME, ROJSTVO, SPOL) "
                                 "VALUES (:id, :p, :i, '2005-03-01', :s)"));
    for (int id = 1; id <= Pupils; ++id) {
        pupil.bindValue(0, id);
        pupil.bindValue(1, QStringLiteral("Košir%1").arg(id));
        pupil.bindValue(2, id % 2 ? QStringLiteral("Špela") : QStringLiteral("Jan"));
        pupil.bindValue(3, id % 2);
        execPrepared(pupil);
    }
    execSql(dm.db(), QStringLiteral("INSERT INTO T_VREDNOST (ID_UCENEC, ID_MERITEV, ATV, ATVT, XT) "
                                    "WITH RECURSIVE n(value) AS (SELECT 0 UNION ALL SELECT value + 1 FROM n "
                                    "WHERE value < %2) "
                                    "SELECT 1 + value / %1, 1 + value % 3600, 150, 50, 50.5 FROM n")
                         .arg(ResultsPerPupil)
                         .arg(Pupils * ResultsPerPupil - 1));
    transaction.commit();
}

// One pragma on a connection of its own, for comparison.
double timedPragma(const QString& file, const QString& pragma)
{
    double ms = 0;
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pragma"));
        raw.setDatabaseName(file);
        raw.open();
        QElapsedTimer timer;
        timer.start();
        QSqlQuery query = execSql(raw, pragma);
        while (query.next()) {
        }
        ms = timer.nsecsElapsed() / 1e6;
        query.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pragma"));
    return ms;
}

double timedStart(const test::TestFolder& folder, CountingPrompter& prompter)
{
    QElapsedTimer timer;
    timer.start();
    TDM dm(folder.folders(), prompter);
    dm.DataModuleCreate({});
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    test::TestFolder folder;
    CountingPrompter prompter;
    {
        auto dm = folder.openDataModule(prompter);
        fill(*dm);
    }
    const double size = QFileInfo(folder.folders().data.databaseFile()).size() / 1e6;

    const double quick = timedPragma(folder.folders().data.databaseFile(), QStringLiteral("PRAGMA quick_check"));
    const double full = timedPragma(folder.folders().data.databaseFile(), QStringLiteral("PRAGMA integrity_check"));
    const double plain = timedStart(folder, prompter);
    {
        auto dm = folder.openDataModule(prompter);
        execSql(dm->db(), QStringLiteral("UPDATE T_UCENEC SET PRIIMEK_KLJUC=NULL, IME_KLJUC=NULL"));
    }
    const double allKeys = timedStart(folder, prompter);
    {
        auto dm = folder.openDataModule(prompter);
        execSql(dm->db(), QStringLiteral("UPDATE T_UCENEC SET PRIIMEK_KLJUC='x' WHERE ID_UCENEC % 20 = 0"));
    }
    const int before = prompter.messages;
    const double renamed = timedStart(folder, prompter);

    std::printf("database: %d pupils, %d results rows, %.1f MB\n", Pupils, Pupils * ResultsPerPupil, size);
    std::printf("PRAGMA quick_check alone:             %7.0f ms\n", quick);
    std::printf("PRAGMA integrity_check alone:         %7.0f ms\n", full);
    std::printf("start with nothing to repair:         %7.0f ms\n", plain);
    std::printf("start that fills every key:           %7.0f ms\n", allKeys);
    std::printf("start after 1,000 pupils were renamed: %6.0f ms (%d message)\n", renamed,
                prompter.messages - before);
    return 0;
}

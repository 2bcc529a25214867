// Benchmark of Slovenian alphabetical order in statements: every pupil of a
// large school (20,000) listed by surname and first name, with the program's
// collation and, as a baseline, by the columns' own SQLite NOCASE.
#include "core/DataModule.h"
#include "core/Sql.h"
#include "support/TestData.h"

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>
#include <random>

using namespace gibomer;

namespace {

constexpr int Pupils = 20000;

double listAll(TDM& dm, const QString& collate)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query = execSql(dm.db(), QStringLiteral("SELECT ID_UCENEC, PRIIMEK, IME FROM T_UCENEC "
                                                      "ORDER BY PRIIMEK%1, IME%1")
                                           .arg(collate));
    int rows = 0;
    while (query.next())
        ++rows;
    if (rows != Pupils)
        std::fprintf(stderr, "listed %d pupils\n", rows);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    test::TestSchool school;
    const QStringList stems = {QStringLiteral("Košir"),  QStringLiteral("Čeh"),   QStringLiteral("Ćosić"),
                               QStringLiteral("Đurić"),  QStringLiteral("Žagar"), QStringLiteral("Novak"),
                               QStringLiteral("Šuštar"), QStringLiteral("Zupan")};
    const QStringList names = {QStringLiteral("Ana"), QStringLiteral("Žiga"), QStringLiteral("Špela"),
                               QStringLiteral("Luka")};
    std::mt19937 random(3);
    {
        Transaction transaction(school.dm->db());
        for (int i = 0; i < Pupils; ++i) {
            school.pupil({.priimek = stems[random() % stems.size()] + QString::number(random() % 5000),
                          .ime = names[random() % names.size()]});
        }
        transaction.commit();
    }
    const double nocase = listAll(*school.dm, QString());
    const double slovenian = listAll(*school.dm, QStringLiteral(" COLLATE SLOVENSKO"));
    std::printf("%d pupils by surname and first name: SQLite NOCASE %.0f ms, Slovenian order %.0f ms\n", Pupils,
                nocase, slovenian);
    return 0;
}

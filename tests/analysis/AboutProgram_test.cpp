// The facts of "O programu": the folders and which norm file scores which years.
#include "analysis/AboutProgram.h"
#include "support/TestData.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

TEST(AboutProgram, NamesTheFoldersAndTheNormFileOfEveryYear)
{
    TestSchool school(TestFolder::Norms::Default);
    const Folders folders = school.folder.folders();
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
    const QString shipped = native(folders.program.bazaFile(QStringLiteral("Tnorme.dat")));
    const QDate today(2024, 10, 1);

    // Without results: the file of the school year of today.
    AboutProgram about = aboutProgram(folders, school.dm->db(), today);
    EXPECT_EQ(about.dataFolder, native(folders.data.root()));
    EXPECT_EQ(about.dataFolderReason, QStringLiteral("izbira --data"));
    EXPECT_EQ(about.databaseFile, native(folders.data.databaseFile()));
    EXPECT_EQ(about.programFolder, native(folders.program.root()));
    EXPECT_EQ(about.normFiles, QStringList{QStringLiteral("šolsko leto 2024/2025: ") + shipped +
                                           QStringLiteral(" (privzete, neuradne norme)")});
    EXPECT_TRUE(about.defaultNormsInUse);

    // Years with results, one of them scored with the school's own file.
    const int pupil = school.pupil();
    for (int year : {2016, 2019, 2020, 2021, 2023})
        school.results(pupil, school.group({.leto = year}));
    school.group({.leto = 2018}); // a class without results
    school.normFile(identityNorms(), QStringLiteral("Tnorme2021.dat"));
    about = aboutProgram(folders, school.dm->db(), today);
    const QString own = native(folders.data.bazaFile(QStringLiteral("Tnorme2021.dat")));
    EXPECT_EQ(about.normFiles,
              (QStringList{QStringLiteral("2016, 2019–2020: ") + shipped +
                               QStringLiteral(" (privzete, neuradne norme)"),
                           QStringLiteral("2021, 2023: ") + own + QStringLiteral(" (lastne norme šole)")}));
    EXPECT_TRUE(about.defaultNormsInUse);

    // No database: the folders are still told.
    about = aboutProgram(folders, QSqlDatabase(), today);
    EXPECT_EQ(about.normFiles.size(), 1);
    EXPECT_FALSE(about.version.isEmpty());
}

// Which data folder the program uses, and which copy of a shipped file.
#include "core/Folders.h"
#include "support/QStringPrinting.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

TEST(DataFolderRule, OptionThenEnvironmentThenPortableThenPerUser)
{
    TestFolder folder;
    const QString portable = folder.path() + QStringLiteral("/prenosni");
    const QString plain = folder.path() + QStringLiteral("/navadni");
    folder.writeFile(QStringLiteral("prenosni/baza/gmr.mdb"), "x");
    QDir().mkpath(plain);
    const QString option = folder.path() + QStringLiteral("/izbrana");
    const QString environment = folder.path() + QStringLiteral("/okolje");
    const QString perUser = folder.path() + QStringLiteral("/uporabnik");

    struct Case
    {
        QString option, environment, executableDir;
        bool inBuildTree;
        QString root;
        DataFolderSource source;
    } cases[] = {
        {option, environment, portable, false, option, DataFolderSource::Option},
        {{}, environment, portable, false, environment, DataFolderSource::Environment},
        {{}, {}, portable, false, portable, DataFolderSource::Portable},
        // A build tree is never the data folder: `make clean` deletes it.
        {{}, {}, portable, true, perUser, DataFolderSource::PerUser},
        {{}, {}, plain, false, perUser, DataFolderSource::PerUser},
    };
    for (const Case& c : cases) {
        const DataFolder choice = chooseDataFolder(
            DataFolderInputs{c.option, c.environment, c.executableDir, c.inBuildTree, perUser});
        EXPECT_EQ(choice.root(), c.root) << c.executableDir.toStdString();
        EXPECT_EQ(choice.source(), c.source) << c.root.toStdString();
    }

    // A relative folder is taken from the current folder.
    const DataFolder relative = chooseDataFolder(DataFolderInputs{QStringLiteral("sola/../podatki")});
    EXPECT_EQ(relative.root(), QDir::current().absoluteFilePath(QStringLiteral("podatki")));
}

// With the real environment: GIBOMER_DATA is read, and CMake's cache beside
// the executables' folder marks a build tree.
TEST(DataFolderRule, EnvironmentAndBuildTreeAreFoundByThemselves)
{
    TestFolder folder;
    folder.writeFile(QStringLiteral("build/bin/baza/gmr.mdb"), "x");
    folder.writeFile(QStringLiteral("build/CMakeCache.txt"), "");
    const QString bin = folder.path() + QStringLiteral("/build/bin");

    qunsetenv("GIBOMER_DATA");
    const DataFolder inBuild = chooseDataFolder(QString(), bin);
    EXPECT_EQ(inBuild.source(), DataFolderSource::PerUser);
    EXPECT_EQ(inBuild.root(),
              QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));

    folder.removeFile(QStringLiteral("build/CMakeCache.txt"));
    EXPECT_EQ(chooseDataFolder(QString(), bin).source(), DataFolderSource::Portable);

    qputenv("GIBOMER_DATA", QFile::encodeName(folder.dataPath()));
    const DataFolder fromEnvironment = chooseDataFolder(QString(), bin);
    qunsetenv("GIBOMER_DATA");
    EXPECT_EQ(fromEnvironment.root(), folder.dataPath());
    EXPECT_EQ(fromEnvironment.source(), DataFolderSource::Environment);
}

TEST(Folders, TheSchoolsCopyOfAShippedFileWins)
{
    TestFolder folder;
    const Folders folders = folder.folders();
    const QString name = QStringLiteral("meje-rezultatov.csv");
    folder.writeFile(QStringLiteral("program/baza/") + name, "shipped");
    EXPECT_EQ(folders.ownOrShipped(name), folders.program.bazaFile(name));
    folder.writeFile(QStringLiteral("data/baza/") + name, "own");
    EXPECT_EQ(folders.ownOrShipped(name), folders.data.bazaFile(name));
}

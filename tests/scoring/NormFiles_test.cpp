// Which norm file scores each year, and whether it is a shipped default.
#include "scoring/NormFiles.h"
#include "scoring/NormTable.h"
#include "support/QStringPrinting.h"
#include "support/TestData.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

TEST(NormFiles, EachYearNamesItsFileAndWhetherItIsADefault)
{
    TestFolder folder(TestFolder::Norms::Default);
    const Folders folders = folder.folders();
    // A copy of the default under a year's name in the data folder is still
    // the default; a school's own file is not.
    ASSERT_TRUE(QFile::copy(folders.program.bazaFile(QStringLiteral("Tnorme.dat")),
                            folders.data.bazaFile(QStringLiteral("Tnorme2015.dat"))));
    NormTableData own;
    own.set(1, 1, 1, 50, 1200.0);
    folder.writeFile(QStringLiteral("data/baza/Tnorme2020.dat"), own.toBytes());

    const std::vector<NormFileUse> uses = normFilesForYears(folders, {2010, 2016, 2023});
    ASSERT_EQ(uses.size(), 3u);
    EXPECT_EQ(QFileInfo(uses[0].path).fileName(), QStringLiteral("Tnorme2015.dat")); // the oldest later one
    EXPECT_TRUE(uses[0].isDefault);
    EXPECT_EQ(QFileInfo(uses[1].path).fileName(), QStringLiteral("Tnorme2015.dat"));
    EXPECT_EQ(QFileInfo(uses[2].path).fileName(), QStringLiteral("Tnorme2020.dat"));
    EXPECT_FALSE(uses[2].isDefault);
    EXPECT_TRUE(uses[2].modified.isValid());
    EXPECT_TRUE(defaultNormsInUse(folders, {2016, 2023}));
    EXPECT_FALSE(defaultNormsInUse(folders, {2023}));
    EXPECT_FALSE(defaultNormsInUse(folders, {}));

    // Without the list of defaults nothing counts as one; without any file there is no path.
    QFile::remove(folders.program.bazaFile(defaultNormsListName()));
    EXPECT_FALSE(defaultNormsInUse(folders, {2010}));
    TestFolder empty(TestFolder::Norms::None);
    const std::vector<NormFileUse> none = normFilesForYears(empty.folders(), {2010});
    EXPECT_TRUE(none.at(0).path.isEmpty());
    EXPECT_FALSE(none.at(0).isDefault);
}

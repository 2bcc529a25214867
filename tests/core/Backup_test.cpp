// Backup copies: which old copies are let go, and a copy that fails leaves
// nothing that could pass for a backup.
#include "core/Backup.h"
#include "core/Errors.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

#include "support/QStringPrinting.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

QString copyName(const QDateTime& made, int number = 1)
{
    return QStringLiteral("gmr-kopija-") + made.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
           (number > 1 ? QStringLiteral("-%1").arg(number) : QString()) + QStringLiteral(".mdb");
}

} // namespace

// The newest ten stay, and besides them the newest copy of each of the last
// 30 days; other files in baza are never touched.
TEST(Backups, OldCopiesAreLetGoByTheStatedRule)
{
    TestFolder folder;
    const QDateTime now(QDate(2025, 6, 30), QTime(12, 0, 0));
    QStringList kept, deleted;
    auto make = [&](const QString& name, bool keep) {
        folder.writeFile(QStringLiteral("data/baza/") + name, "x");
        (keep ? kept : deleted) << name;
    };
    // Twelve copies today: the ten newest stay, the two oldest go (today's
    // newest is among the ten).
    for (int i = 0; i < 12; ++i)
        make(copyName(now.addSecs(-60 * i)), i < 10);
    // Two on 20 June, within the 30 days: the later one of that day stays.
    make(copyName(QDateTime(QDate(2025, 6, 20), QTime(9, 0, 0))), false);
    make(copyName(QDateTime(QDate(2025, 6, 20), QTime(9, 0, 0)), 2), true);
    // The last day of the 30, and the day before it.
    make(copyName(QDateTime(QDate(2025, 6, 1), QTime(8, 0, 0))), true);
    make(copyName(QDateTime(QDate(2025, 5, 31), QTime(8, 0, 0))), false);
    // A year ago.
    make(copyName(QDateTime(QDate(2024, 6, 30), QTime(8, 0, 0))), false);
    // Not our copies by name: never touched.
    for (const QString& other : {QStringLiteral("gmr-kopija-moja.mdb"), QStringLiteral("gmr.mdb"),
                                 QStringLiteral("gmr-kopija-20200101-000000.mdb.txt")})
        make(other, true);

    QStringList gone = pruneBackups(folder.folders().data, now);
    gone.sort();
    deleted.sort();
    EXPECT_EQ(gone, deleted);
    QStringList remaining = QDir(folder.baza()).entryList({QStringLiteral("gmr*")}, QDir::Files);
    remaining.sort();
    kept.sort();
    EXPECT_EQ(remaining, kept);
}

// A copy that fails (here the disk is full: the target leads to /dev/full)
// leaves no empty or half-written file, and says why.
TEST(Backups, AFailedCopyLeavesNoFile)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    TestFolder folder;
    ScriptedPrompter prompter;
    const auto dm = folder.openDataModule(prompter);
    const QString target = folder.baza() + QStringLiteral("/kopija.mdb");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), target));
    try {
        writeDatabaseCopy(dm->db(), target);
        FAIL() << "a copy onto a full disk succeeded";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("ni več prostora")))
            << error.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo(target).exists() || QFileInfo(target).isSymLink());
}

#include "core/ImportLock.h"

#include "core/DataModule.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/DataFolder.h"
#include "core/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <map>
#include <memory>
#include <mutex>

namespace gibomer {

namespace {

struct HeldLock
{
    std::unique_ptr<QLockFile> file;
    int holders = 0;
};

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The locks this process holds, by the lock file's path.
std::map<QString, HeldLock>& heldLocks()
{
    static std::map<QString, HeldLock> locks;
    return locks;
}

} // namespace

QString ImportLock::lockFilePath(const DataFolder& folder)
{
    return folder.databaseFile() + QStringLiteral(".lock");
}

ImportLock::ImportLock(const DataFolder& folder, Prompter& prompter) : m_path(lockFilePath(folder))
{
    std::unique_lock guard(registryMutex());
    HeldLock& held = heldLocks()[m_path];
    if (held.holders > 0) {
        ++held.holders;
        return;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    auto file = std::make_unique<QLockFile>(m_path);
    // A lock whose process has ended is taken over; a live one never goes
    // stale, however long its import runs.
    file->setStaleLockTime(0);
    if (!file->tryLock(0)) {
        heldLocks().erase(m_path);
        if (file->error() == QLockFile::LockFailedError) {
            guard.unlock();
            abortWithMessage(prompter, ImportRunningMessage);
        }
        throw AppError(
            QStringLiteral("V mapi %1 ni mogoče zapisati datoteke %2, zato uvoz ali obnova podatkov "
                           "ni mogoča.")
                .arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()),
                     QFileInfo(m_path).fileName()));
    }
    held.file = std::move(file);
    held.holders = 1;
}

// The object is whole once the delegated constructor has run, so a refusal
// here runs the destructor, which gives the lock back.
ImportLock::ImportLock(TDM& dm) : ImportLock(dm.dataFolder(), dm.prompter())
{
    requireWritableDatabase(dm);
}

ImportLock::~ImportLock()
{
    std::lock_guard guard(registryMutex());
    const auto it = heldLocks().find(m_path);
    if (it == heldLocks().end() || --it->second.holders > 0)
        return;
    heldLocks().erase(it); // unlocks and removes the file
}

void requireWritableDatabase(TDM& dm)
{
    if (isReadOnly(dm.db()))
        throw AppError(
            QStringLiteral("Podatkovna baza %1 je samo za branje (datoteka ali njena mapa je zaščitena pred "
                           "pisanjem), zato vanjo ni mogoče ničesar zapisati. Podatki niso bili spremenjeni.")
                .arg(QDir::toNativeSeparators(dm.dataFolder().databaseFile())));
}

} // namespace gibomer

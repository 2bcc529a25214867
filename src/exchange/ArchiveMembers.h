// Which members of an archive may be written into baza: never under a name of
// the program's own files (database, journals, upgrade scripts, backups, norm
// files, result limits, help pages, the import lock) in any letter case, and
// never under a name that is no plain file name on every system.
#pragma once

#include <QString>

namespace gibomer {

class DataFolder;

// The part of a stored name after its last '/' or '\'.
QString memberBaseName(const QString& storedName);

// Why a member of this base name is not written into baza; empty when it may be.
QString refusedMemberReason(const QString& baseName, const DataFolder& folder);

} // namespace gibomer

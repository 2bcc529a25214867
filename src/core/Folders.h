// The two folders every file operation starts from: the shipped files and
// the school's own. Injected everywhere, so tests run against temporary ones.
#pragma once

#include "core/DataFolder.h"
#include "core/ProgramFolder.h"

namespace gibomer {

struct Folders
{
    ProgramFolder program;
    DataFolder data;

    // A file of baza that the school may replace with its own copy: the data
    // folder's when it is there, else the shipped one.
    QString ownOrShipped(const QString& name) const;
};

} // namespace gibomer

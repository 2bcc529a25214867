// The school's copy of a shipped file wins.
#include "core/Folders.h"

#include <QFileInfo>

namespace gibomer {

QString Folders::ownOrShipped(const QString& name) const
{
    const QString own = data.bazaFile(name);
    return QFileInfo(own).isFile() ? own : program.bazaFile(name);
}

} // namespace gibomer

// The build passes the project's version to this file alone.
#include "core/Version.h"

namespace gibomer {

QString programVersion()
{
    return QStringLiteral(GIBOMER_VERSION);
}

} // namespace gibomer

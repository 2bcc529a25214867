// The program's version, as the build sets it.
#pragma once

#include <QString>

namespace gibomer {

QString programVersion();

} // namespace gibomer

// The program's icon, in the sizes the window systems ask for.
#pragma once

#include <QIcon>

namespace gibomer {

QIcon programIcon();

} // namespace gibomer

// The program's icon: one picture in several sizes.
#include "ui/core/ProgramIcon.h"

// The icons are compiled into the static window library, whose resources
// must be registered by hand.
static void initIconResources()
{
    Q_INIT_RESOURCE(gibomer);
}

namespace gibomer {

QIcon programIcon()
{
    initIconResources();
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/gibomer-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace gibomer

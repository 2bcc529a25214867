#include "core/Prompter.h"

#include "core/Errors.h"

namespace gibomer {

QString Prompter::chooseFolder(const QString&, const QString&)
{
    return {};
}

void abortWithMessage(Prompter& prompter, const QString& text)
{
    prompter.message(text);
    throw SilentAbort();
}

} // namespace gibomer

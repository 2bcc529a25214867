// Help access: one routine opens a topic's page in the help window. The help
// window belongs to no window: it opens beside the window that asked for it,
// stays usable while a modal dialog is open and stays open when its opener
// closes.
#pragma once

#include <QRect>
#include <QString>

class QTextBrowser;

namespace gibomer {

// The folder of the help pages, with its trailing separator; set at start.
extern QString HelpFilePath;

// Opens "<topic>.htm"; an empty topic opens the start page "Uvod".
void ShowHelpTopic(const QString& topic);

// The help window, created on first use; for tests.
QTextBrowser* helpWindow();

// Where the help window's frame goes beside an opener's frame: right of it,
// else left of it, in the room the screen's free area leaves; where neither
// side leaves `minimumWidth`, at the screen's edge with more room, covering
// as little of the opener as it can. Never outside the free area.
QRect helpFrameBeside(const QRect& opener, const QRect& screen, const QSize& wanted, int minimumWidth);

} // namespace gibomer

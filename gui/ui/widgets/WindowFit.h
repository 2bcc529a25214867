// Window sizes that fit the screen: a window opens at its usual size, or
// smaller where the screen (less its panels) is smaller than that.
#pragma once

#include <QSize>

class QWidget;

namespace gibomer {

// Resizes the window to `wanted`, shrunk to the screen's available area less
// the room its frame and title bar take.
void resizeWithinScreen(QWidget& window, const QSize& wanted);

} // namespace gibomer

// Fitting windows into the screen they open on.
#include "ui/widgets/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace gibomer {

void resizeWithinScreen(QWidget& window, const QSize& wanted)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    QSize size = wanted;
    if (screen) {
        const QSize frame(16, 48); // borders and a title bar
        size = size.boundedTo(screen->availableGeometry().size() - frame);
    }
    window.resize(size.expandedTo(window.minimumSize()));
}

} // namespace gibomer

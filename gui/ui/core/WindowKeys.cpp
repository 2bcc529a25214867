// F1 and Ctrl+P press the window's own help and print buttons, so that the
// keys do what the buttons do, with the same checks.
#include "ui/core/WindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace gibomer {

QAbstractButton* windowButton(QWidget* window, const QString& prefix)
{
    if (!window)
        return nullptr;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->window() != window || !button->isVisible() || !button->isEnabled())
            continue;
        if (QString(button->text()).remove(QLatin1Char('&')).startsWith(prefix))
            return button;
    }
    return nullptr;
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QString prefix;
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier)
        prefix = QStringLiteral("Pomoč");
    else if (key->key() == Qt::Key_P && key->modifiers() == Qt::ControlModifier)
        prefix = QStringLiteral("Natisni");
    else
        return false;
    if (QAbstractButton* button = windowButton(static_cast<QWidget*>(watched)->window(), prefix)) {
        button->click();
        return true;
    }
    return false;
}

} // namespace gibomer

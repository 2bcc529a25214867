// Keys that work the same in every window: F1 opens the window's help (its
// "Pomoč" button), Ctrl+P prints (its "Natisni…" button).
#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

namespace gibomer {

class WindowKeys : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The visible, enabled button of the window whose text (mnemonics left out)
// starts with the prefix; null when there is none.
QAbstractButton* windowButton(QWidget* window, const QString& prefix);

} // namespace gibomer

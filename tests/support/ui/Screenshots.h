// Pictures of windows for a person to look at: saved only when
// GIBOMER_SCREENSHOT_DIR names a folder, never anywhere else.
#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace gibomer::test {

inline void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("GIBOMER_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace gibomer::test

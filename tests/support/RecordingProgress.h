// A progress display that records what the import shows, for assertions.
#pragma once

#include "core/Progress.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace gibomer::test {

class RecordingProgress : public ProgressDisplay
{
public:
    void setUpperText(const QString& text) override { upper = text; }
    void setLowerText(const QString& text) override { lowerTexts << text; }
    void setRange(int maximum) override { range = maximum; }
    void setPosition(int position) override { positions << position; }
    void show() override
    {
        shown = true;
        visible = true;
    }
    void repaint() override { ++repaints; }
    void close() override { visible = false; }

    QString upper;
    QStringList lowerTexts;
    int range = -1;
    QList<int> positions;
    bool shown = false;
    bool visible = false;
    int repaints = 0;
};

} // namespace gibomer::test

// Windows open at their usual size where the screen holds it, and within
// the screen's free area where it does not.
#include "ui/widgets/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace gibomer;

TEST(WindowFit, UsualSizeOrTheScreensFreeArea)
{
    const QSize free = QGuiApplication::primaryScreen()->availableGeometry().size();
    QWidget small, large, tiny;
    resizeWithinScreen(small, QSize(300, 200));
    EXPECT_EQ(small.size(), QSize(300, 200));
    resizeWithinScreen(large, free + QSize(500, 500));
    EXPECT_LT(large.width(), free.width());
    EXPECT_LT(large.height(), free.height());
    EXPECT_GT(large.height(), free.height() - 100);
    tiny.setMinimumSize(free + QSize(10, 10)); // never below the window's own minimum
    resizeWithinScreen(tiny, free + QSize(500, 500));
    EXPECT_EQ(tiny.size(), free + QSize(10, 10));
}

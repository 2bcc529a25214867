// F1 and Ctrl+P press the help and print buttons of the window that has the
// focus, from any widget in it; other windows' buttons are not touched.
#include "ui/core/WindowKeys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace gibomer;

TEST(WindowKeys, F1AndCtrlPPressTheWindowsButtons)
{
    WindowKeys keys;
    qApp->installEventFilter(&keys);
    QDialog window, other;
    auto* edit = new QLineEdit(&window);
    auto* help = new QPushButton(QStringLiteral("&Pomoč"), &window);
    auto* print = new QPushButton(QStringLiteral("Natisni pregled"), &window);
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, help, print})
        layout->addWidget(w);
    auto* otherHelp = new QPushButton(QStringLiteral("Pomoč"), &other);
    int helps = 0, prints = 0, otherHelps = 0;
    QObject::connect(help, &QPushButton::clicked, [&] { ++helps; });
    QObject::connect(print, &QPushButton::clicked, [&] { ++prints; });
    QObject::connect(otherHelp, &QPushButton::clicked, [&] { ++otherHelps; });
    window.show();
    other.show();

    QTest::keyClick(edit, Qt::Key_F1);
    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_P); // a plain P is typed
    EXPECT_EQ(helps, 1);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(otherHelps, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("p"));

    print->setEnabled(false); // a disabled button does not print
    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(prints, 1);
    qApp->removeEventFilter(&keys);
}

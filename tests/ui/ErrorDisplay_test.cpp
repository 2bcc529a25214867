// The general error display answers the keyboard: Enter and Esc close it,
// whatever has the focus, and only the copy button copies.
#include "ui/core/ErrorDisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace gibomer;

TEST(ErrorDisplay, EnterAndEscCloseItWithoutCopying)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        for (bool focusOnDetails : {false, true}) {
            SCOPED_TRACE(testing::Message() << key << (focusOnDetails ? " details" : " button"));
            QApplication::clipboard()->setText(QStringLiteral("prej"));
            ErrorDisplay display(QStringLiteral("Napaka"), QStringLiteral("Podrobnosti"));
            display.QDialog::show();
            QApplication::processEvents();
            QWidget* target = focusOnDetails ? static_cast<QWidget*>(display.findChild<QPlainTextEdit*>())
                                             : QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            if (focusOnDetails)
                target->setFocus();
            QTest::keyClick(target, key);
            EXPECT_FALSE(display.isVisible());
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("prej"));
        }
    }
}

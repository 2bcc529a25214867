// The help window beside the window that asked for it: placed within the
// screen, readable while a modal dialog is open, still open after it closes.
#include "support/TestFolder.h"
#include "ui/core/Help.h"

#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>
#include <memory>

using namespace gibomer;
using namespace gibomer::test;

TEST(Help, FrameBesideTheOpenerWithinTheScreen)
{
    const QSize wanted(736, 688);
    struct Case
    {
        const char* what;
        QRect screen, opener;
        QRect expected;
    };
    const Case cases[] = {
        {"room on the right", {0, 0, 1366, 728}, {0, 40, 500, 400}, {500, 40, 736, 688}},
        {"room on the left only", {0, 0, 1366, 728}, {866, 100, 500, 400}, {130, 40, 736, 688}},
        {"narrower room on the right", {0, 0, 1366, 728}, {443, 200, 480, 330}, {923, 40, 443, 688}},
        {"no room: at the wider side's edge", {0, 0, 1366, 728}, {278, 0, 809, 650}, {1046, 0, 320, 688}},
        {"screen lower than the window", {0, 0, 910, 480}, {100, 50, 300, 200}, {400, 0, 510, 480}},
        {"screen with a panel on the left", {64, 0, 1302, 768}, {700, 10, 600, 500}, {64, 10, 636, 688}},
    };
    for (const Case& c : cases) {
        const QRect frame = helpFrameBeside(c.opener, c.screen, wanted, 320);
        EXPECT_EQ(frame, c.expected) << c.what;
        EXPECT_TRUE(c.screen.contains(frame)) << c.what;
    }
}

namespace {

// Whether a Page Down typed into the help window (through the window system,
// where a modal dialog blocks the windows it does not own) scrolls its page.
bool scrollsOnPageDown(QTextBrowser* help)
{
    QScrollBar* bar = help->verticalScrollBar();
    bar->setValue(0);
    QTest::keyClick(help->windowHandle(), Qt::Key_PageDown);
    return bar->value() > 0;
}

std::unique_ptr<QDialog> modalDialog(QWidget* parent, const QRect& geometry)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setGeometry(geometry);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
}

} // namespace

TEST(Help, ReadableBesideModalDialogsAndOpenAfterThem)
{
    HelpFilePath = sourcePath(QStringLiteral("help/"));
    auto outer = modalDialog(nullptr, {20, 20, 400, 300});
    auto inner = modalDialog(outer.get(), {40, 40, 300, 200});

    ShowHelpTopic(QStringLiteral("Uvozpodatkov"));
    QTextBrowser* help = helpWindow();
    ASSERT_TRUE(help->isVisible());
    EXPECT_FALSE(help->frameGeometry().intersects(inner->frameGeometry()));
    help->resize(400, 200); // a page longer than the window
    EXPECT_TRUE(scrollsOnPageDown(help));

    // The inner dialog closes: the outer one is modal again, and the help window stays usable.
    inner.reset();
    QApplication::processEvents();
    ASSERT_TRUE(help->isVisible());
    EXPECT_TRUE(scrollsOnPageDown(help));

    outer->close();
    outer.reset();
    QApplication::processEvents();
    ASSERT_EQ(helpWindow(), help); // not deleted with the dialog
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->parentWidget(), nullptr);
    EXPECT_TRUE(scrollsOnPageDown(help));
    help->close();
}

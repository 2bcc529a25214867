// The main window's menu, the archive file dialog, the password dialog and
// the help window.
#include "core/Password.h"
#include "support/TestData.h"
#include "ui/Program.h"
#include "ui/analysis/UF_PREGLEDI.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/Help.h"
#include "ui/core/UF_GESLO.h"
#include "ui/core/UF_MAIN.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

TEST(MainWindow, MenuCaptionsNamesAndHiddenItems)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    TF_MAIN window(folder.folders(), prompter);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Gibomer"));
    // Its usual size, or less where the screen is smaller.
    const QSize free = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The expected size is 809 by 650 clipped to the available area less 16 by 48. An available
    // 800 by 600 area gives 784 by 552; an area of at least 825 by 698 gives the full 809 by 650.
    EXPECT_EQ(window.size(), QSize(809, 650).boundedTo(free - QSize(16, 48)));

    QStringList menus;
    // Menu bar actions come in menu order, so the list checks both the captions and their order.
    for (QAction* action : window.menuBar()->actions())
        menus << QString(action->text()).remove(QLatin1Char('&')); // the captions, mnemonics aside
    EXPECT_EQ(menus, (QStringList{"Datoteka", "Pregledi", "Vnos", "Pomoč"}));

    // Each row names an action by its component name, gives its caption without mnemonics and says
    // whether it shows. N2 is a hidden separator, and Primerjalne analize is hidden as well.
    struct Item
    {
        const char* component;
        const char* caption;
        bool visible;
    } items[] = {
        {"Uvozpodatkov1", "Uvoz podatkov", true},
        {"Izvozpodatkov1", "Izvoz podatkov", true},
        {"N3", "Nastavitve", true},
        {"Izhod1", "Izhod", true},
        {"Analize1", "Analize", true},
        {"Pregleduencev1", "Pregled učencev", true},
        {"Pregledoddelka1", "Pregled oddelka", true},
        {"N2", "", false},
        {"Primerjalneanalize1", "Primerjalne analize", false},
        {"Vnosuencev1", "Vnos učencev", true},
        {"Pomo1", "Pomoč", true},
        {"Oprogramu1", "O programu", true},
    };
    for (const Item& item : items) {
        QAction* action = window.menuItem(QString::fromLatin1(item.component));
        // ASSERT ends the test at a missing action, before its text is read through a null
        // pointer.
        ASSERT_NE(action, nullptr) << item.component;
        EXPECT_EQ(QString(action->text()).remove(QLatin1Char('&')), QString::fromUtf8(item.caption))
            << item.component;
        EXPECT_EQ(action->isVisible(), item.visible) << item.component;
    }
    // N2 must be a separator, not just an empty hidden item.
    EXPECT_TRUE(window.menuItem("N2")->isSeparator());
}

TEST(MainWindow, ArchiveDialogHandsOnOnlyTheFirstFile)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    TF_MAIN window(folder.folders(), prompter);
    QStringList handed;
    window.setArchiveImportHandler([&](const QString& path) { handed << path; });

    // An empty selection, as when the file dialog is cancelled, hands on nothing.
    prompter.expectOpenFiles({});
    window.Uvozpodatkov1Click();
    EXPECT_TRUE(handed.isEmpty());

    // Triggering the menu action rather than calling the slot also checks that the action is
    // connected. Of the three files chosen, only the first is passed on.
    prompter.expectOpenFiles({"/tmp/a.zip", "/tmp/b.zip", "/tmp/c.zip"});
    window.menuItem("Uvozpodatkov1")->trigger();
    EXPECT_EQ(handed, QStringList{"/tmp/a.zip"});
}

TEST(MainWindow, IzhodClosesLikeTheCloseBox)
{
    TestFolder folder;
    ScriptedPrompter prompter;
    TF_MAIN window(folder.folders(), prompter);
    // The window must be shown first, or it would already be hidden before the action and the
    // check would prove nothing.
    window.show();
    ASSERT_TRUE(window.isVisible());
    window.menuItem("Izhod1")->trigger();
    EXPECT_FALSE(window.isVisible());
}

namespace {
// Types into the dialog once it runs, then presses Enter (or clicks a button).
void typeWhenShown(TF_GESLO& dialog, QStringList texts, bool cancelAtEnd = false)
{
    // The zero-delay timer fires only once ask() has entered the dialog's event loop, so the
    // typing happens while the dialog is modal. The lambda copies the texts because it outlives
    // this call.
    QTimer::singleShot(0, &dialog, [&dialog, texts, cancelAtEnd]() mutable {
        for (const QString& text : texts) {
            dialog.eGeslo->setText(text);
            QTest::keyClick(dialog.eGeslo, Qt::Key_Return);
            // Stops once an entry closes the dialog, so later texts are not typed into a closed
            // dialog.
            if (!dialog.isVisible())
                return;
        }
        // Reached only if the dialog is still open after every text, so the cancel button is what
        // closes it.
        if (cancelAtEnd)
            dialog.fcImageBtn2->click();
    });
}
} // namespace

TEST(PasswordDialog, ThreeWrongThenRightIsAccepted)
{
    ScriptedPrompter prompter;
    // One wrong-password message is scripted for each of the three wrong entries before the right
    // one.
    prompter.expectMessage("Napačno geslo!").expectMessage("Napačno geslo!").expectMessage("Napačno geslo!");
    TF_GESLO dialog(prompter, [] { return QStringLiteral("geslo"); });
    typeWhenShown(dialog, {"a", "b", "c", "GESLO"});
    // The stored geslo accepts the typed GESLO, so the check ignores letter case, and ask returns
    // the text as it was typed.
    EXPECT_EQ(dialog.ask(), std::optional<QString>(QStringLiteral("GESLO")));
}

TEST(PasswordDialog, FourthWrongEndsTheProgram)
{
    ScriptedPrompter prompter;
    // Only three messages are scripted: the fourth wrong entry closes the dialog without one, and
    // ask returns no value.
    prompter.expectMessage("Napačno geslo!").expectMessage("Napačno geslo!").expectMessage("Napačno geslo!");
    TF_GESLO dialog(prompter, [] { return QStringLiteral("geslo"); });
    typeWhenShown(dialog, {"a", "b", "c", "d"});
    EXPECT_FALSE(dialog.ask().has_value());
}

TEST(PasswordDialog, CancelEndsTheProgram)
{
    ScriptedPrompter prompter;
    TF_GESLO dialog(prompter, [] { return QStringLiteral("geslo"); });
    // No text is typed; the cancel button alone closes the dialog.
    typeWhenShown(dialog, {}, true);
    EXPECT_FALSE(dialog.ask().has_value());
}

// A start-up step that fails before the password check (here an upgrade
// script that cannot be read) still asks for the password before any window
// shows data, and reports its error after it. A password left as plain text
// by an older version is stored as a hash once typed correctly.
TEST(Startup, ThePasswordIsAskedAlsoWhenAStepBeforeItFails)
{
    TestSchool school;
    // Stores the password as plain text, as an older version left it.
    school.exec(QStringLiteral("UPDATE T_NASTAVITVE SET GESLo='geslo'"));
    // The version after the current one names the upgrade script that the start looks for.
    const int next = school.value(QStringLiteral("SELECT VERZIJA FROM T_NASTAVITVE")).toInt() + 1;
    // Drops the test's own data module, so that only Program opens the database of this folder.
    school.dm.reset();
    // A directory in the script's place makes the script unreadable.
    ASSERT_TRUE(QDir().mkpath(school.folder.programBaza() + QLatin1Char('/') + TDM::scriptName(next)));

    QStringList errors;
    // Collects the error messages instead of showing them.
    ErrorDisplay::setSink([&](const QString& message, const QString&) { errors << message; });
    // Each pass starts the whole program again: first cancelled at the password, then with the
    // right password typed.
    for (const bool typedRight : {false, true}) {
        errors.clear();
        bool asked = false;
        // The timer fires inside the password dialog's event loop while Program's constructor
        // waits on it. Without an active TF_GESLO, asked stays false and the test fails.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TF_GESLO*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            asked = true;
            // In the first pass the right text is typed too, but the dialog is cancelled, so only
            // the cancel counts.
            dialog->eGeslo->setText(QStringLiteral("GESLO"));
            if (typedRight)
                QTest::keyClick(dialog->eGeslo, Qt::Key_Return);
            else
                dialog->fcImageBtn2->click();
        });
        Program program(school.folder.folders(), school.prompter);
        EXPECT_TRUE(asked) << typedRight;
        EXPECT_EQ(program.mayRun(), typedRight);
        EXPECT_EQ(program.dm().mayShowData(), typedRight);
        // No analysis window exists unless the password was typed.
        EXPECT_EQ(program.pregledi() != nullptr, typedRight);
        // The script's error is shown after the password, and only to one who typed it.
        ASSERT_EQ(errors.size(), typedRight ? 1 : 0);
        if (typedRight) {
            EXPECT_TRUE(errors.front().contains(TDM::scriptName(next))) << errors.front().toStdString();
            const QString stored =
                scalar(program.dm().db(), QStringLiteral("SELECT GESLo FROM T_NASTAVITVE")).toString();
            // After a correct entry, the plain-text password is replaced by a hash that still
            // matches geslo.
            EXPECT_TRUE(isPasswordHash(stored)) << stored.toStdString();
            EXPECT_TRUE(passwordMatches(stored, QStringLiteral("geslo")));
        }
    }
    // Restores the default sink, so that later tests show their errors again.
    ErrorDisplay::setSink({});
}

TEST(Help, TopicsOpenTheirPagesInAnIndependentWindow)
{
    // Points the help path at the source tree's help folder.
    HelpFilePath = sourcePath(QStringLiteral("help/"));
    ShowHelpTopic(QStringLiteral("Uvod"));
    QTextBrowser* window = helpWindow();
    // With no parent, the help window stays independent of every other window.
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->source().toLocalFile().endsWith(QStringLiteral("help/Uvod.htm")));
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("T-vrednost")));

    window->clear();
    // An empty topic opens the introduction page, Uvod.htm.
    ShowHelpTopic(QString());
    EXPECT_TRUE(window->source().toLocalFile().endsWith(QStringLiteral("Uvod.htm")));
    window->close();
}

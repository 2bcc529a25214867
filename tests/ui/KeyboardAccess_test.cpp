// Every window the program opens can be worked from the keyboard: each menu,
// menu item and button has a mnemonic, no two share one within a window (or
// a menu), and Tab goes through the inputs in reading order, top to bottom
// and left to right, group by group.
#include "analysis/AboutProgram.h"
#include "support/TestData.h"
#include "ui/Program.h"
#include "ui/analysis/UF_PREGLEDI.h"
#include "ui/analysis/UF_PREGLEDI_IZBIRA.h"
#include "ui/analysis/UF_PREGLEDI_IZTIS.h"
#include "ui/analysis/UF_PREGLEDODDELKA.h"
#include "ui/analysis/UF_PRIMERJALNA_ANLIZA.h"
#include "ui/analysis/UF_UREDIGRAF.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/UF_GESLO.h"
#include "ui/core/UF_MAIN.h"
#include "ui/core/UF_OPROGRAMU.h"
#include "ui/exchange/UF_IZVOZ.h"
#include "ui/exchange/UF_NAJDIUCENCA.h"
#include "ui/exchange/UF_UVOZDISKETE.h"
#include "ui/records/UF_NASTAVITVE.h"
#include "ui/records/UF_ODDELKI.h"
#include "ui/records/UF_PREGLEDUCENCEV.h"
#include "ui/records/UF_PREVERJANJE.h"
#include "ui/records/UF_PRVOGESLO.h"
#include "ui/records/UF_VNOSU.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// The letter after a single '&', lower case; a null QChar when there is none.
QChar mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i; // "&&" is a plain '&'
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

QString described(const QString& text, const QObject* object)
{
    return QStringLiteral("\"%1\" (%2)").arg(text, object->objectName());
}

QString described(const QWidget* widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return QString::fromLatin1(widget->metaObject()->className()) +
           (button ? QStringLiteral(" \"%1\"").arg(button->text()) : QString());
}

// Mnemonics that must be there (`needed`) and those that are (`all`), of one
// keyboard scope; duplicates and missing ones become problems.
struct MnemonicScope
{
    QString name;
    QStringList problems;
    QMap<QChar, QString> seen;

    void add(const QString& text, const QObject* object, bool needed)
    {
        const QChar letter = mnemonic(text);
        if (letter.isNull()) {
            if (needed && !text.isEmpty())
                problems << name + QStringLiteral(": no mnemonic on ") + described(text, object);
            return;
        }
        if (seen.contains(letter))
            problems << name + QStringLiteral(": Alt+%1 for %2 and %3")
                                   .arg(letter, seen.value(letter), described(text, object));
        else
            seen.insert(letter, described(text, object));
    }
};

bool inWindow(const QWidget* widget, const QWidget* window)
{
    return widget->window() == window && widget->isVisibleTo(window);
}

QStringList mnemonicProblems(QWidget* window)
{
    MnemonicScope scope{window->objectName()};
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Tool buttons are the pictures' and editors' small buttons, worked by shortcuts.
        if (inWindow(button, window) && !qobject_cast<QToolButton*>(button))
            scope.add(button->text(), button, true);
    }
    for (QLabel* label : window->findChildren<QLabel*>())
        if (inWindow(label, window) && label->buddy())
            scope.add(label->text(), label, false);
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        if (inWindow(box, window))
            scope.add(box->title(), box, box->isCheckable());
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        if (inWindow(bar, window))
            for (int i = 0; i < bar->count(); ++i)
                scope.add(bar->tabText(i), bar, false);
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        for (QAction* action : bar->actions()) {
            if (!action->isVisible())
                continue;
            scope.add(action->text(), action->menu() ? static_cast<QObject*>(action->menu()) : action, true);
            if (QMenu* menu = action->menu()) {
                MnemonicScope items{window->objectName() + QStringLiteral(" menu ") + action->text()};
                for (QAction* item : menu->actions())
                    if (item->isVisible() && !item->isSeparator())
                        items.add(item->text(), item, true);
                scope.problems += items.problems;
            }
        }
    }
    return scope.problems;
}

// A widget the Tab key stops at: shown, enabled, taking focus by Tab, and not
// a part of a compound input (the line edit of a spin box or combo box, an
// item view's cell editor).
bool tabStop(QWidget* widget, QWidget* window)
{
    if (!inWindow(widget, window) || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus) ||
        widget->focusProxy())
        return false;
    for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up) ||
            qobject_cast<QAbstractItemView*>(up))
            return false;
    return true;
}

// The layouts from `layout` down to the one that holds `widget`; false when
// the widget is not in it.
bool layoutPath(QLayout* layout, const QWidget* widget, QList<QObject*>& path)
{
    path << layout;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (QLayout* inner = item->layout(); inner && layoutPath(inner, widget, path))
            return true;
    }
    path.removeLast();
    return false;
}

// The containers from the window down to the widget: widgets and the
// layouts that arrange them.
QList<QObject*> pathOf(QWidget* widget)
{
    if (widget->isWindow())
        return {widget};
    QWidget* parent = widget->parentWidget();
    QList<QObject*> path = pathOf(parent);
    QList<QObject*> inLayout;
    if (parent->layout() && layoutPath(parent->layout(), widget, inLayout))
        path += inLayout;
    path << widget;
    return path;
}

QRect geometryOf(QObject* node)
{
    if (auto* layout = qobject_cast<QLayout*>(node))
        return layout->geometry();
    return static_cast<QWidget*>(node)->geometry();
}

// Whether `a` comes before `b` when reading the window: the two parts of
// their nearest common container (a widget or a layout) that hold them are
// compared, side by side (overlapping rows) from left to right, otherwise
// from top to bottom.
bool readsBefore(QWidget* a, QWidget* b)
{
    const QList<QObject*> pa = pathOf(a), pb = pathOf(b);
    qsizetype level = 0;
    while (level < pa.size() && level < pb.size() && pa[level] == pb[level])
        ++level;
    if (level == pa.size() || level == pb.size())
        return level == pa.size(); // a container before what it holds
    const QRect ra = geometryOf(pa[level]), rb = geometryOf(pb[level]);
    const int overlap = std::min(ra.bottom(), rb.bottom()) - std::max(ra.top(), rb.top());
    if (overlap > std::min(ra.height(), rb.height()) / 2)
        return ra.left() < rb.left();
    return ra.top() < rb.top();
}

QStringList tabOrderProblems(QWidget* window)
{
    QList<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (tabStop(w, window) && !chain.contains(w))
            chain << w;
    QStringList problems;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (tabStop(w, window) && !chain.contains(w))
            problems << window->objectName() + QStringLiteral(": Tab never reaches ") + described(w);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        if (readsBefore(chain[i + 1], chain[i]))
            problems << window->objectName() + QStringLiteral(": Tab goes from %1 to %2 (%3, %4 → %5, %6)")
                                                   .arg(described(chain[i]), described(chain[i + 1]))
                                                   .arg(chain[i]->mapTo(window, QPoint()).x())
                                                   .arg(chain[i]->mapTo(window, QPoint()).y())
                                                   .arg(chain[i + 1]->mapTo(window, QPoint()).x())
                                                   .arg(chain[i + 1]->mapTo(window, QPoint()).y());
    return problems;
}

QStringList problemsAsShown(QWidget* window, bool shown)
{
    QApplication::processEvents();
    QStringList problems = mnemonicProblems(window);
    if (shown)
        problems += tabOrderProblems(window);
    return problems;
}

void showPage(QStackedWidget* stack, int page)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
        tabs->setCurrentIndex(page);
    else
        stack->setCurrentIndex(page);
}

// Shows the window as the user sees it, then each page of its tabs and
// stacked pages in turn.
QStringList keyboardProblems(QWidget* window, bool show = true)
{
    if (show)
        window->show();
    QStringList problems = problemsAsShown(window, show);
    for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
        // Pages inside another page are shown with that page.
        QList<std::pair<QStackedWidget*, int>> shown;
        for (QWidget* page = stack; page->parentWidget() && page != window; page = page->parentWidget())
            if (auto* outer = qobject_cast<QStackedWidget*>(page->parentWidget())) {
                shown.prepend({outer, outer->currentIndex()});
                showPage(outer, outer->indexOf(page));
            }
        shown.append({stack, stack->currentIndex()});
        for (int page = 0; page < stack->count(); ++page) {
            showPage(stack, page);
            problems += problemsAsShown(window, show);
        }
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            showPage(it->first, it->second);
    }
    window->hide();
    problems.removeDuplicates();
    return problems;
}

} // namespace

TEST(KeyboardAccess, EveryWindowHasMnemonicsAndATabOrderInReadingOrder)
{
    TestSchool school(TestFolder::Norms::Default);
    fillSmallSchool(*school.dm);
    Program program(school.folder.folders(), school.prompter);
    ASSERT_TRUE(program.pregledi());

    QStringList problems = mnemonicProblems(&program.main());
    TF_PREGLEDI& view = *program.pregledi();
    TF_UREDIGRAF& chartSettings = *program.urediGraf();
    TF_NASTAVITVE& settings = *program.nastavitve();
    RichTextEditorDialog editor;
    editor.setObjectName(QStringLiteral("RichTextEditorDialog"));
    TF_PREGLEDODDELKA classOverview(program.dm(), school.prompter);
    TF_OPROGRAMU about(aboutProgram(school.folder.folders(), program.dm().db(), QDate(2024, 1, 1)),
                       school.prompter);
    TF_PRIMERJALNA_ANLIZA comparison(school.folder.folders().data);
    ErrorDisplay error(QStringLiteral("Napaka"), QStringLiteral("podrobnosti"));
    error.setObjectName(QStringLiteral("ErrorDisplay"));
    for (QWidget* window : std::initializer_list<QWidget*>{
             &view, program.pregledIzbira(), &chartSettings, &editor, &settings, settings.F_PRVOGESLO,
             program.vnosu(), program.oddelki(), program.pregledUcencev(), program.preverjanje(),
             program.najdiUcenca(), program.uvozDiskete(), program.izvoz(), &classOverview, &about,
             &comparison, &program.geslo(), &error})
        problems += keyboardProblems(window);
    // Showing it starts printing; its buttons are checked as they stand.
    problems += keyboardProblems(program.preglediIztis(), false);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

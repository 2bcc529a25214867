// The pupil and results entry window driven through its buttons and editors.
#include "core/Errors.h"
#include "records/PupilEntry.h"
#include "scoring/NormModel.h"
#include "scoring/NormTable.h"
#include "support/TestData.h"
#include "support/ui/Keys.h"
#include "ui/records/UF_ODDELKI.h"
#include "ui/records/UF_VNOSU.h"
#include "ui/widgets/DataEditors.h"
#include "ui/widgets/DatasetTableModel.h"
#include "ui/widgets/DbLookupCombo.h"
#include "ui/widgets/EditableGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace gibomer;
using namespace gibomer::test;

namespace {

// Test school plus an entry window built by open(); wdbNav drives the pupil list and
// wwDBNavigator2 the results row of the chosen group.
struct EntryWindow : TestSchool
{
    std::unique_ptr<TF_VNOSU> window;

    // Call after the data is set up: the window reads its lists when shown.
    void open()
    {
        window = std::make_unique<TF_VNOSU>(*dm);
        window->show();
    }
    QPushButton* pupilButton(NavAction action) const { return window->wdbNav->button(action); }
    QPushButton* resultsButton(NavAction action) const { return window->wwDBNavigator2->button(action); }
    void typeInto(QWidget* edit, const QString& text) const { typeText(edit, text); }
    // Writes a finished value into the results dataset's current row through the model, so it is
    // committed as if the cell editor had closed; the ASSERT leaves only this helper.
    void setResult(int column, const QString& text) const
    {
        DatasetTableModel* model = window->resultsModel;
        ASSERT_TRUE(model->setData(model->index(dm->A_VNOSV().currentRow(), column), text, Qt::EditRole));
    }
    // Types into a results cell's editor, which stays open.
    void typeIntoCell(int column, const QString& text) const
    {
        // The text stays in the open editor and is not yet in the dataset, which is what the
        // refusal tests need.
        window->wwDBGrid2->editWithText(window->resultsModel->index(dm->A_VNOSV().currentRow(), column),
                                        text);
    }
    // The text of the first visible cell editor, or a marker text that no typed value equals when
    // none is open.
    QString openCellText() const
    {
        for (QLineEdit* editor : window->wwDBGrid2->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible())
                return editor->text();
        }
        return QStringLiteral("<no editor>");
    }
    // The lists are read again on every showing.
    void reshow() const
    {
        window->hide();
        window->show();
    }
    // Whether the window can hold the keyboard focus on this platform.
    bool takeFocus() const
    {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        window->wwDBGrid1->setFocus();
        return QApplication::focusWidget() == window->wwDBGrid1;
    }
};

} // namespace

TEST(PupilEntry, AddsAndCorrectsAPupilEnteredByHand)
{
    EntryWindow f;
    f.pupil({.id = 7, .priimek = "UVOŽEN", .ime = "UČENEC"}); // imported: not listed
    f.open();
    // The only stored pupil has no VNOS, so the hand-entry list starts empty.
    EXPECT_EQ(f.dm->A_VNOSU().rowCount(), 0);
    EXPECT_FALSE(f.window->Panel6->isEnabled());

    f.pupilButton(NavAction::Insert)->click();
    Dataset& pupils = f.dm->A_VNOSU();
    EXPECT_EQ(pupils.state(), Dataset::State::Insert);
    EXPECT_TRUE(f.window->Panel6->isEnabled());
    EXPECT_FALSE(f.window->wwDBGrid1->isEnabled());
    // The new identifier is one above the highest in the table, including pupils the list does not
    // show.
    EXPECT_EQ(pupils.field(QStringLiteral("ID_UCENEC")).toInt(), 8); // after the imported pupil's 7
    EXPECT_EQ(f.window->DBRadioGroup1->checkedIndex(), 0);           // "Moški"
    EXPECT_TRUE(f.window->wwDBDateTimePicker1->lineEdit()->text().isEmpty());

    f.typeInto(f.window->DBEdit1, QStringLiteral("košir"));
    f.typeInto(f.window->DBEdit2, QStringLiteral("špela"));
    // Names are stored upper-case whatever the case typed.
    EXPECT_EQ(f.window->DBEdit1->text(), QStringLiteral("KOŠIR"));
    // Day, month and two-digit year, stored below as 1996-05-04.
    f.typeInto(f.window->wwDBDateTimePicker1->lineEdit(), QStringLiteral("4.5.96"));
    f.window->DBRadioGroup1->findChildren<QRadioButton*>().at(1)->click();
    f.pupilButton(NavAction::Post)->click();

    // After Post the editors' panel is disabled again and the pupil list enabled.
    EXPECT_EQ(pupils.state(), Dataset::State::Browse);
    EXPECT_FALSE(f.window->Panel6->isEnabled());
    EXPECT_TRUE(f.window->wwDBGrid1->isEnabled());
    QSqlQuery row =
        execSql(f.dm->db(), QStringLiteral("SELECT PRIIMEK, IME, ROJSTVO, SPOL, VNOS FROM T_UCENEC "
                                           "WHERE ID_UCENEC=8"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("KOŠIR"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("ŠPELA"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("1996-05-04"));
    // SPOL 1 comes from the second radio button; VNOS 1 marks the pupil as entered by hand.
    EXPECT_EQ(row.value(3).toInt(), 1);
    EXPECT_EQ(row.value(4).toInt(), 1);

    f.pupilButton(NavAction::Edit)->click();
    EXPECT_EQ(pupils.state(), Dataset::State::Edit);
    // Selecting first makes the typing replace the name instead of adding to it.
    f.window->DBEdit2->selectAll();
    f.typeInto(f.window->DBEdit2, QStringLiteral("ana"));
    f.pupilButton(NavAction::Post)->click();
    EXPECT_EQ(f.value(QStringLiteral("SELECT IME FROM T_UCENEC WHERE ID_UCENEC=8")).toString(),
              QStringLiteral("ANA"));

    // Cancelling a correction puts the saved values back.
    f.pupilButton(NavAction::Edit)->click();
    f.typeInto(f.window->DBEdit1, QStringLiteral("X"));
    f.pupilButton(NavAction::Cancel)->click();
    EXPECT_EQ(f.window->DBEdit1->text(), QStringLiteral("KOŠIR"));
    EXPECT_EQ(f.value(QStringLiteral("SELECT PRIIMEK FROM T_UCENEC WHERE ID_UCENEC=8")).toString(),
              QStringLiteral("KOŠIR"));
}

// The school that only imports has an empty list: starting a pupil and
// thinking better of it must leave the window as it was.
TEST(PupilEntry, CancellingANewPupilOnAnEmptyListLeavesTheWindowUsable)
{
    EntryWindow f;
    f.group({.id = 1, .leto = 2002, .razred = 3, .oddelek = "A"});
    f.open();
    Dataset& pupils = f.dm->A_VNOSU();
    // The editors read the current row on every signal; it must be a row.
    int staleSignals = 0;
    auto check = [&] { staleSignals += pupils.currentRow() >= pupils.rowCount(); };
    QObject::connect(&pupils, &Dataset::stateChanged, check);
    QObject::connect(&pupils, &Dataset::rowsReset, check);
    QObject::connect(&pupils, &Dataset::currentRowChanged, check);

    f.pupilButton(NavAction::Insert)->click();
    f.typeInto(f.window->DBEdit1, QStringLiteral("KOŠIR"));
    f.pupilButton(NavAction::Cancel)->click();

    EXPECT_EQ(staleSignals, 0);
    EXPECT_EQ(pupils.state(), Dataset::State::Browse);
    EXPECT_EQ(pupils.rowCount(), 0);
    // An empty list has no current row, which is -1.
    EXPECT_EQ(pupils.currentRow(), -1);
    EXPECT_TRUE(f.window->DBEdit1->text().isEmpty());
    EXPECT_FALSE(f.window->Panel6->isEnabled());
    // Without a pupil the results dataset is never opened.
    EXPECT_FALSE(f.dm->A_VNOSV().isOpen());
    EXPECT_EQ(f.count(QStringLiteral("T_UCENEC")), 0);

    // And again, now saving: the list is usable after the cancel.
    f.pupilButton(NavAction::Insert)->click();
    // A second insert after the cancel must still save and show the new pupil.
    f.typeInto(f.window->DBEdit1, QStringLiteral("ZUPAN"));
    f.pupilButton(NavAction::Post)->click();
    EXPECT_EQ(f.count(QStringLiteral("T_UCENEC")), 1);
    EXPECT_EQ(f.window->DBEdit1->text(), QStringLiteral("ZUPAN"));
}

// Two-digit years 50 to 99 fall in the 1900s and 00 to 49 in the 2000s; four-digit years are kept,
// and an empty date stores null.
TEST(PupilEntry, BirthDateReadsTwoDigitYearsFrom1950)
{
    struct Case
    {
        const char* typed;
        QVariant stored;
    };
    const Case cases[] = {
        {"1.2.95", QStringLiteral("1995-02-01")},     {"1.2.05", QStringLiteral("2005-02-01")},
        {"31.12.49", QStringLiteral("2049-12-31")},   {"1.1.50", QStringLiteral("1950-01-01")},
        {"07.09.2001", QStringLiteral("2001-09-07")}, {"", QVariant()},
    };
    EntryWindow f;
    f.open();
    f.pupilButton(NavAction::Insert)->click();
    DbDateEdit* date = f.window->wwDBDateTimePicker1;
    for (const Case& c : cases) {
        // A known date is committed before each case, so the empty case shows that a stored date
        // is cleared.
        date->lineEdit()->setText(QStringLiteral("1.1.1990"));
        ASSERT_TRUE(date->commit());
        date->lineEdit()->setText(QString::fromLatin1(c.typed));
        EXPECT_TRUE(date->commit()) << c.typed;
        EXPECT_EQ(f.dm->A_VNOSU().field(QStringLiteral("ROJSTVO")), c.stored) << c.typed;
    }
}

TEST(PupilEntry, ABirthDateThatIsNoDateIsReportedAndStaysForCorrection)
{
    EntryWindow f;
    f.pupil({.id = 1, .priimek = "NOVAK", .ime = "JANEZ", .vnos = 1});
    f.open();
    DbDateEdit* date = f.window->wwDBDateTimePicker1;
    // A day the month lacks and a slash-separated date are both refused at Post: the edit stays
    // open, the text stays for correction and the stored date is unchanged.
    for (const QString& typed : {QStringLiteral("31.02.1995"), QStringLiteral("5/3/1995")}) {
        f.pupilButton(NavAction::Edit)->click();
        date->lineEdit()->setText(typed);
        f.prompter.expectMessage(PupilEntry::badDateText(typed));
        f.pupilButton(NavAction::Post)->click();
        EXPECT_EQ(f.dm->A_VNOSU().state(), Dataset::State::Edit) << typed.toStdString();
        EXPECT_EQ(date->lineEdit()->text(), typed);
        EXPECT_EQ(f.value(QStringLiteral("SELECT ROJSTVO FROM T_UCENEC")).toString(),
                  QStringLiteral("1996-05-04"));
        f.pupilButton(NavAction::Cancel)->click();
        // Cancel shows the stored date again in the day.month.year form.
        EXPECT_EQ(date->lineEdit()->text(), QStringLiteral("04.05.1996"));
    }
    // Closing with it asks, and Yes keeps the stored date.
    f.pupilButton(NavAction::Edit)->click();
    date->lineEdit()->setText(QStringLiteral("30.2.2001"));
    // Closing with the bad date shows the message, then asks whether to discard; Yes closes and
    // keeps the stored date.
    f.prompter.expectMessage(PupilEntry::badDateText(QStringLiteral("30.2.2001")))
        .expectConfirm(PupilEntry::DiscardQuestion, true);
    f.window->reject();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_EQ(f.value(QStringLiteral("SELECT ROJSTVO FROM T_UCENEC")).toString(),
              QStringLiteral("1996-05-04"));
    EXPECT_TRUE(f.prompter.done());
}

// Each refused button shows its message and leaves the datasets in Browse with nothing written:
// Edit with no pupil, results Edit with no results row, and results Insert when the group already
// has one.
TEST(PupilEntry, RefusalsLeaveTheDataAndTheStateAlone)
{
    EntryWindow f;
    f.group({.id = 1, .leto = 2002, .razred = 3, .oddelek = "A"});
    f.open();
    f.prompter.expectMessage(PupilEntry::NoPupilText);
    f.pupilButton(NavAction::Edit)->click();
    EXPECT_EQ(f.dm->A_VNOSU().state(), Dataset::State::Browse);
    EXPECT_FALSE(f.window->Panel6->isEnabled());

    f.pupil({.id = 1, .priimek = "NOVAK", .ime = "JANEZ", .vnos = 1});
    f.window->hide();
    f.window->show(); // the lists are read again on every showing
    ASSERT_EQ(f.dm->A_VNOSU().rowCount(), 1);
    ASSERT_TRUE(f.dm->A_VNOSV().isOpen());
    f.prompter.expectMessage(PupilEntry::NoResultsText);
    f.resultsButton(NavAction::Edit)->click();
    EXPECT_EQ(f.dm->A_VNOSV().state(), Dataset::State::Browse);
    EXPECT_FALSE(f.window->wwDBGrid2->isEnabled());

    f.results(1, 1, {{"ATV", 150}}, 5);
    f.window->hide();
    f.window->show();
    ASSERT_EQ(f.dm->A_VNOSV().rowCount(), 1);
    f.prompter.expectMessage(PupilEntry::HasResultsText);
    f.resultsButton(NavAction::Insert)->click();
    EXPECT_EQ(f.dm->A_VNOSV().state(), Dataset::State::Browse);
    EXPECT_EQ(f.count(QStringLiteral("T_VREDNOST")), 1);
    EXPECT_TRUE(f.prompter.done());
}

// No group exists, so the results dataset stays closed and all four of its buttons are disabled.
TEST(PupilEntry, ResultButtonsNeedAClassYearGroup)
{
    EntryWindow f;
    f.pupil({.id = 1, .priimek = "NOVAK", .ime = "JANEZ", .vnos = 1});
    f.open();
    EXPECT_FALSE(f.dm->A_VNOSV().isOpen());
    for (NavAction action : {NavAction::Insert, NavAction::Delete, NavAction::Post, NavAction::Edit})
        EXPECT_FALSE(f.resultsButton(action)->isEnabled());
}

TEST(PupilEntry, DeletingAPupilDeletesAllItsResultsInOneStep)
{
    EntryWindow f;
    f.group({.id = 1, .leto = 2002, .razred = 3, .oddelek = "A"});
    f.group({.id = 2, .leto = 2003, .razred = 4, .oddelek = "A"});
    f.pupil({.id = 1, .priimek = "AVSEC", .ime = "ANA", .vnos = 1});
    f.pupil({.id = 2, .priimek = "BERGANT", .ime = "BOR", .vnos = 1});
    f.results(1, 1, {{"ATV", 150}}, 1);
    f.results(1, 2, {{"ATV", 150}}, 2);
    f.results(2, 1, {{"ATV", 150}}, 3);
    // Reasons for tests not done go with their pupil: a new pupil may get its identifier.
    f.exec(
        QStringLiteral("INSERT INTO T_OPRAVICILO VALUES (1,2002,'SDM','odsoten'),(2,2002,'SDM','poškodba')"));
    f.open();
    ASSERT_EQ(f.dm->A_VNOSU().field(QStringLiteral("ID_UCENEC")).toInt(), 1);

    // Answering No deletes nothing.
    f.prompter.expectConfirm(PupilEntry::DeletePupilQuestion, false);
    f.pupilButton(NavAction::Delete)->click();
    EXPECT_EQ(f.count(QStringLiteral("T_UCENEC")), 2);
    EXPECT_EQ(f.count(QStringLiteral("T_VREDNOST")), 3);

    // Yes removes pupil 1 with both its results rows and its T_OPRAVICILO rows, leaving those of
    // pupil 2.
    f.prompter.expectConfirm(PupilEntry::DeletePupilQuestion, true);
    f.pupilButton(NavAction::Delete)->click();
    EXPECT_EQ(f.ids(QStringLiteral("SELECT ID_UCENEC FROM T_UCENEC")), QList<int>{2});
    EXPECT_EQ(f.ids(QStringLiteral("SELECT ID_VREDNOST FROM T_VREDNOST")), QList<int>{3});
    EXPECT_EQ(f.ids(QStringLiteral("SELECT ID_UCENEC FROM T_OPRAVICILO")), QList<int>{2});
    // The next pupil is current and its results row is shown.
    EXPECT_EQ(f.dm->A_VNOSU().field(QStringLiteral("ID_UCENEC")).toInt(), 2);
    ASSERT_EQ(f.dm->A_VNOSV().rowCount(), 1);
    EXPECT_EQ(f.dm->A_VNOSV().field(QStringLiteral("ID_VREDNOST")).toInt(), 3);

    // A refused statement leaves both tables as they were.
    f.exec(
        QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON T_UCENEC BEGIN SELECT RAISE(ABORT, 'no'); END"));
    f.prompter.expectConfirm(PupilEntry::DeletePupilQuestion, true);
    EXPECT_THROW(f.window->wdbNav->click(NavAction::Delete), DbError);
    EXPECT_EQ(f.count(QStringLiteral("T_UCENEC")), 1);
    EXPECT_EQ(f.count(QStringLiteral("T_VREDNOST")), 1);
}

// The year chooser starts on the 2002 group, which has no results row; picking the second item
// switches the group and its grade, class and results row.
TEST(PupilEntry, ChoosingTheGroupFollowsTheResultsRow)
{
    EntryWindow f;
    f.group({.id = 1, .leto = 2002, .razred = 3, .oddelek = "A"});
    f.group({.id = 2, .leto = 2003, .razred = 4, .oddelek = "B"});
    f.pupil({.id = 1, .priimek = "NOVAK", .ime = "JANEZ", .vnos = 1});
    f.results(1, 2, {{"ATV", 161}}, 9);
    f.open();
    DbLookupCombo* chooser = f.window->wwDBLookupCombo1;
    EXPECT_EQ(chooser->currentText(), QStringLiteral("2002"));
    EXPECT_EQ(f.dm->A_VNOSV().rowCount(), 0);

    chooser->pick(1);
    EXPECT_EQ(chooser->currentText(), QStringLiteral("2003"));
    EXPECT_EQ(f.window->DBText1->text(), QStringLiteral("4"));
    EXPECT_EQ(f.window->DBText2->text(), QStringLiteral("B"));
    ASSERT_EQ(f.dm->A_VNOSV().rowCount(), 1);
    EXPECT_EQ(f.dm->A_VNOSV().field(QStringLiteral("ATV")).toDouble(), 161.0);
}

// Inserting a results row while a new pupil is still in Insert first saves the pupil, then starts
// the row with identifiers 1, pupil 1 and group 1.
TEST(PupilEntry, ResultsRowForANewPupilSavesThePupilFirst)
{
    EntryWindow f;
    f.group({.id = 1, .leto = 2002, .razred = 3, .oddelek = "A"});
    f.open();
    f.pupilButton(NavAction::Insert)->click();
    f.typeInto(f.window->DBEdit1, QStringLiteral("ZUPAN"));
    f.resultsButton(NavAction::Insert)->click();

    EXPECT_EQ(f.dm->A_VNOSU().state(), Dataset::State::Browse);
    EXPECT_EQ(f.value(QStringLiteral("SELECT PRIIMEK FROM T_UCENEC WHERE ID_UCENEC=1")).toString(),
              QStringLiteral("ZUPAN"));
    Dataset& results = f.dm->A_VNOSV();
    EXPECT_EQ(results.state(), Dataset::State::Insert);
    EXPECT_EQ(results.field(QStringLiteral("ID_VREDNOST")).toInt(), 1);
    EXPECT_EQ(results.field(QStringLiteral("ID_UCENEC")).toInt(), 1);
    EXPECT_EQ(results.field(QStringLiteral("ID_MERITEV")).toInt(), 1);
    EXPECT_TRUE(f.window->wwDBGrid2->isEnabled());
    // Nothing may move away from the row being entered.
    EXPECT_FALSE(f.window->wwDBGrid1->isEnabled());
    EXPECT_FALSE(f.window->wwDBLookupCombo1->isEnabled());
    EXPECT_FALSE(f.pupilButton(NavAction::Insert)->isEnabled());

    // "Izbriši" drops the row without a question.
    f.resultsButton(NavAction::Delete)->click();
    EXPECT_FALSE(results.isEditing());
    EXPECT_FALSE(f.window->wwDBGrid2->isEnabled());
    EXPECT_EQ(f.count(QStringLiteral("T_VREDNOST")), 0);
}

TEST(PupilEntry, ClosingInTheMiddleOfAddingAPupilSavesIt)
{
    EntryWindow f;
    f.open();
    f.pupilButton(NavAction::Insert)->click();
    f.typeInto(f.window->DBEdit1, QStringLiteral("ZUPAN"));
    // The date is still only in the editor; closing must commit it and save the pupil, giving
    // 2005-03-02.
    f.typeInto(f.window->wwDBDateTimePicker1->lineEdit(), QStringLiteral("2.3.05")); // typed, not yet left
    f.window->sbZapri->click();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_EQ(f.value(QStringLiteral("SELECT PRIIMEK || ' ' || ROJSTVO FROM T_UCENEC")).toString(),
              QStringLiteral("ZUPAN 2005-03-02"));
}

TEST(PupilEntry, DodajOddelkeShowsTheRegisterAndFollowsItsCurrentGroup)
{
    EntryWindow f;
    f.group({.id = 1, .leto = 2002, .razred = 3, .oddelek = "A"});
    f.pupil({.id = 1, .priimek = "NOVAK", .ime = "JANEZ", .vnos = 1});
    f.open();
    TF_ODDELKI oddelki(*f.dm);
    f.window->setClassRegister(&oddelki);
    // Queued so it runs once the click has opened the register: it adds a 2004 group with class
    // "c" and closes the register.
    QTimer::singleShot(0, &oddelki, [&] {
        oddelki.wwDBNavigator1->click(NavAction::Insert);
        typeText(oddelki.seLEto, QStringLiteral("2004"));
        typeText(oddelki.DBEdit3, QStringLiteral("c"));
        oddelki.reject(); // closing saves the new group
    });
    f.window->sbDodajOddelke->click();
    EXPECT_EQ(f.value(QStringLiteral("SELECT LETO_MERITVE || ODDELEK FROM T_MERITEV WHERE ID_MERITEV=2"))
                  .toString(),
              QStringLiteral("2004C"));
    // After the register closes, the entry window has moved to the new group, and a new results
    // row belongs to it.
    EXPECT_EQ(f.window->wwDBLookupCombo1->currentText(), QStringLiteral("2004"));
    EXPECT_EQ(f.window->DBText2->text(), QStringLiteral("C"));
    ASSERT_TRUE(f.dm->A_VNOSV().isOpen());
    f.resultsButton(NavAction::Insert)->click();
    EXPECT_EQ(f.dm->A_VNOSV().field(QStringLiteral("ID_MERITEV")).toInt(), 2);
}

namespace {

// Entry window over one pupil in one group, with the norm file written only when asked for.
struct ScoredWindow : EntryWindow
{
    ScoredWindow(bool norms)
    {
        if (norms)
            normFile(identityNorms(100)); // a raw 160 scores 60 rising, 40 falling
        group({.id = 1, .leto = 2002, .razred = 3, .oddelek = "A"});
        pupil({.id = 1, .priimek = "NOVAK", .ime = "JANEZ", .vnos = 1});
        open();
    }
    // Writes the same text into all eleven result columns.
    void enterAll(const QString& text)
    {
        for (int column = 0; column < 11; ++column)
            setResult(column, text);
    }
    // Reads a column of the only results row.
    QVariant saved(const char* column) const
    {
        return value(QStringLiteral("SELECT %1 FROM T_VREDNOST").arg(QString::fromLatin1(column)));
    }
};

} // namespace

TEST(PupilEntry, SavingAResultsRowScoresIt)
{
    ScoredWindow f(true);
    // Every column names the unit to type the result in.
    EXPECT_EQ(f.window->resultsModel->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("ATT\n0,1 kg"));
    EXPECT_EQ(f.window->resultsModel->headerData(9, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("T60\n0,1 s"));
    f.resultsButton(NavAction::Insert)->click();
    f.enterAll(QStringLiteral("160"));
    // A decimal comma is accepted; the raw 150.5 scores 51 where 160 scores 60.
    f.setResult(0, QStringLiteral("150,5"));
    f.resultsButton(NavAction::Post)->click();

    EXPECT_FALSE(f.dm->A_VNOSV().isEditing());
    EXPECT_FALSE(f.window->wwDBGrid2->isEnabled());
    EXPECT_EQ(f.count(QStringLiteral("T_VREDNOST")), 1);
    EXPECT_EQ(f.saved("ATV").toDouble(), 150.5);
    EXPECT_EQ(f.saved("ATVT").toDouble(), 51.0);
    EXPECT_EQ(f.saved("AKGT").toDouble(), 40.0);
    EXPECT_EQ(f.saved("DPRT").toDouble(), 60.0);
    EXPECT_EQ(f.saved("T600T").toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(f.saved("XT").toDouble(), 52.5); // (5 * 60 + 3 * 40) / 8

    // Correcting rescored the row: an emptied motor result leaves XT empty.
    f.resultsButton(NavAction::Edit)->click();
    EXPECT_TRUE(f.window->wwDBGrid2->isEnabled());
    // Column 8 is VZG; emptying it clears its T score and XT, while the other T scores stay.
    f.setResult(8, QString()); // VZG
    f.resultsButton(NavAction::Post)->click();
    EXPECT_TRUE(f.saved("VZG").isNull());
    EXPECT_TRUE(f.saved("VZGT").isNull());
    EXPECT_TRUE(f.saved("XT").isNull());
    EXPECT_EQ(f.saved("DPRT").toDouble(), 60.0);

    f.resultsButton(NavAction::Delete)->click();
    EXPECT_EQ(f.count(QStringLiteral("T_VREDNOST")), 0);
}

TEST(PupilEntry, ClosingInTheMiddleOfAResultsRowSavesAndScoresIt)
{
    ScoredWindow f(true);
    f.resultsButton(NavAction::Insert)->click();
    f.enterAll(QStringLiteral("160"));
    f.window->reject();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_DOUBLE_EQ(f.saved("XT").toDouble(), 52.5);
}

// Without norms Post is refused with the message, nothing is written and the dataset stays in
// Insert or Edit so the user can cancel.
TEST(PupilEntry, WithoutANormFileNothingIsWrittenAndTheUserCanBackOut)
{
    const QString noNorms = QStringLiteral("Datoteka z t-normami ne obstaja!");
    ScoredWindow f(false);
    Dataset& results = f.dm->A_VNOSV();
    f.resultsButton(NavAction::Insert)->click();
    f.enterAll(QStringLiteral("160"));
    f.prompter.expectMessage(noNorms);
    f.resultsButton(NavAction::Post)->click();
    EXPECT_EQ(results.state(), Dataset::State::Insert);
    EXPECT_EQ(f.count(QStringLiteral("T_VREDNOST")), 0);
    // "Prekliči" drops the new row.
    f.resultsButton(NavAction::Cancel)->click();
    EXPECT_FALSE(results.isEditing());
    EXPECT_FALSE(f.window->wwDBGrid2->isEnabled());
    EXPECT_EQ(f.count(QStringLiteral("T_VREDNOST")), 0);

    // A stored row corrected: "Prekliči" brings its stored values back.
    f.results(1, 1, {{"ATV", 150}}, 5);
    // Showing again reads the row stored directly into the table.
    f.reshow();
    f.resultsButton(NavAction::Edit)->click();
    f.setResult(0, QStringLiteral("170"));
    f.prompter.expectMessage(noNorms);
    f.resultsButton(NavAction::Post)->click();
    EXPECT_EQ(results.state(), Dataset::State::Edit);
    f.resultsButton(NavAction::Cancel)->click();
    EXPECT_EQ(results.field(QStringLiteral("ATV")).toDouble(), 150.0);
    // The restored value shows without decimals.
    EXPECT_EQ(f.window->resultsModel->displayText(0, 0), QStringLiteral("150"));

    // Closing in the middle of a correction asks: No keeps the window and
    // the typed row, Yes closes with the stored row as it was.
    f.resultsButton(NavAction::Edit)->click();
    f.setResult(0, QStringLiteral("170"));
    // Closing asks after the message; No keeps the window and the typed 170.
    f.prompter.expectMessage(noNorms).expectConfirm(PupilEntry::DiscardQuestion, false);
    f.window->reject();
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_EQ(results.field(QStringLiteral("ATV")).toDouble(), 170.0);
    f.prompter.expectMessage(noNorms).expectConfirm(PupilEntry::DiscardQuestion, true);
    f.window->reject();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_FALSE(results.isEditing());
    EXPECT_EQ(f.saved("ATV").toDouble(), 150.0);
    // The row was stored without scores and Yes writes nothing, so ATVT stays empty.
    EXPECT_TRUE(f.saved("ATVT").isNull());
    EXPECT_EQ(f.count(QStringLiteral("T_VREDNOST")), 1);
    EXPECT_TRUE(f.prompter.done());
}

// Each of these texts is refused at Post with the column named: the row stays in Insert, the
// editor keeps the text and the field keeps 160.
TEST(PupilEntry, AResultThatIsNoNumberIsReportedAndStaysForCorrection)
{
    ScoredWindow f(true);
    f.resultsButton(NavAction::Insert)->click();
    f.enterAll(QStringLiteral("160"));
    Dataset& results = f.dm->A_VNOSV();
    // "1.45" is refused: the point separates thousands, never decimals.
    for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("2:45"), QStringLiteral("1.45")}) {
        f.typeIntoCell(3, typed);
        f.prompter.expectMessage(PupilEntry::badResultText(QStringLiteral("DPR"), typed));
        f.resultsButton(NavAction::Post)->click();
        EXPECT_EQ(results.state(), Dataset::State::Insert) << typed.toStdString();
        EXPECT_EQ(f.openCellText(), typed);
        EXPECT_EQ(results.field(QStringLiteral("DPR")).toDouble(), 160.0);
    }
    // Leaving the cell reports it too, once the editor has closed.
    f.window->wwDBGrid2->commitOpenEditor();
    f.prompter.expectMessage(PupilEntry::badResultText(QStringLiteral("DPR"), QStringLiteral("1.45")));
    QApplication::processEvents();
    EXPECT_EQ(f.openCellText(), QStringLiteral("1.45"));

    // The point is a thousands separator, so "1.450" is saved as 1450.
    f.typeIntoCell(3, QStringLiteral("1.450"));
    f.resultsButton(NavAction::Post)->click();
    EXPECT_FALSE(results.isEditing());
    EXPECT_EQ(f.saved("DPR").toDouble(), 1450.0);
    EXPECT_TRUE(f.prompter.done());
}

TEST(PupilEntry, PopraviPutsTheFocusWhereTypingGoes)
{
    ScoredWindow f(true);
    f.results(1, 1, {{"ATV", 150}}, 5);
    f.reshow();
    if (!f.takeFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";

    // Pupil Edit puts the focus on the surname editor.
    f.pupilButton(NavAction::Edit)->click();
    EXPECT_EQ(QApplication::focusWidget(), f.window->DBEdit1);
    f.pupilButton(NavAction::Cancel)->click();

    // Digits typed right after "Popravi" land in the first results cell.
    f.resultsButton(NavAction::Edit)->click();
    EXPECT_TRUE(f.window->wwDBGrid2->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == f.window->wwDBGrid2);
    EXPECT_EQ(f.window->wwDBGrid2->currentIndex().column(), 0);
    // Typed character by character into whatever holds the focus, as a user would type right after
    // Popravi.
    for (const QChar c : QStringLiteral("155"))
        typeText(QApplication::focusWidget(), QString(c));
    f.resultsButton(NavAction::Post)->click();
    EXPECT_EQ(f.saved("ATV").toDouble(), 155.0);

    // The register's Edit likewise focuses its year box.
    TF_ODDELKI oddelki(*f.dm);
    oddelki.show();
    oddelki.activateWindow();
    QApplication::setActiveWindow(&oddelki);
    oddelki.wwDBNavigator1->button(NavAction::Edit)->click();
    EXPECT_TRUE(oddelki.seLEto->hasFocus());
    oddelki.wwDBNavigator1->button(NavAction::Cancel)->click();
}

// The cbUvozeni switch adds imported pupils to the list and marks them; such a pupil can be edited
// and stays imported.
TEST(PupilEntry, ImportedPupilsCanBeCorrectedUnderTheSwitch)
{
    EntryWindow f;
    f.pupil({.id = 1, .priimek = "NOVAK", .ime = "JANEZ", .vnos = 1});
    f.pupil({.id = 7, .priimek = "KOŠIR", .ime = "ŠPELA"}); // imported
    f.open();
    Dataset& pupils = f.dm->A_VNOSU();
    QCheckBox* all = f.window->cbUvozeni;
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(pupils.rowCount(), 1);

    all->click();
    ASSERT_EQ(pupils.rowCount(), 2);
    EXPECT_EQ(pupils.field(QStringLiteral("ID_UCENEC")).toInt(), 1); // still the current pupil
    // The two rows' order is not fixed, so the imported one is found by its identifier.
    const int imported = pupils.value(0, QStringLiteral("ID_UCENEC")).toInt() == 7 ? 0 : 1;
    DatasetTableModel* list = static_cast<DatasetTableModel*>(f.window->wwDBGrid1->model());
    // Only the imported row has a background colour.
    EXPECT_TRUE(list->data(list->index(imported, 0), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(list->data(list->index(1 - imported, 0), Qt::BackgroundRole).isValid());

    pupils.moveTo(imported);
    f.pupilButton(NavAction::Edit)->click();
    // The switch is disabled while a pupil is edited, so the list cannot change under the edit.
    EXPECT_FALSE(all->isEnabled()); // the list stays put while a pupil is edited
    f.window->DBEdit2->selectAll();
    f.typeInto(f.window->DBEdit2, QStringLiteral("špelca"));
    f.window->wwDBDateTimePicker1->lineEdit()->setText(QStringLiteral("5.6.1997"));
    f.pupilButton(NavAction::Post)->click();
    // VNOS stays null after the correction, which coalesce shows as "uvožen".
    EXPECT_EQ(f.value(QStringLiteral("SELECT IME || ' ' || ROJSTVO || ' ' || coalesce(VNOS, 'uvožen') "
                                     "FROM T_UCENEC WHERE ID_UCENEC=7"))
                  .toString(),
              QStringLiteral("ŠPELCA 1997-06-05 uvožen"));

    // Clearing the switch hides the imported pupil again and puts pupil 1 back as current.
    all->click();
    EXPECT_EQ(pupils.rowCount(), 1);
    EXPECT_EQ(pupils.field(QStringLiteral("ID_UCENEC")).toInt(), 1);
}

TEST(PupilEntry, EnterMovesOnThroughTheNameAndDateFields)
{
    EntryWindow f;
    f.open();
    f.pupilButton(NavAction::Insert)->click();
    f.window->activateWindow();
    QApplication::setActiveWindow(f.window.get());
    f.window->DBEdit1->setFocus();
    if (QApplication::focusWidget() != f.window->DBEdit1)
        GTEST_SKIP() << "no keyboard focus on this platform";
    // Enter moves from surname to first name to the date; on the date it commits 1.2.95 as
    // 1995-02-01 and moves the focus on.
    pressKey(f.window->DBEdit1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.window->DBEdit2);
    pressKey(f.window->DBEdit2, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.window->wwDBDateTimePicker1->lineEdit());
    typeText(f.window->wwDBDateTimePicker1->lineEdit(), QStringLiteral("1.2.95"));
    pressKey(f.window->wwDBDateTimePicker1->lineEdit(), Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), f.window->wwDBDateTimePicker1->lineEdit());
    EXPECT_EQ(f.dm->A_VNOSU().field(QStringLiteral("ROJSTVO")).toString(), QStringLiteral("1995-02-01"));
}

// "Vnos učencev": hand entry of pupils and of their yearly raw results in a
// chosen class-year group.
#pragma once

#include "records/PupilEntry.h"
#include "ui/widgets/DbNavigator.h"

#include <QDialog>
#include <QModelIndex>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace gibomer {

class DatasetTableModel;
class DbDateEdit;
class DbLabel;
class DbLineEdit;
class DbLookupCombo;
class DbRadioGroup;
class EditableGrid;
class TDM;
class TF_ODDELKI;

class TF_VNOSU : public QDialog
{
    Q_OBJECT
public:
    explicit TF_VNOSU(TDM& dm, QWidget* parent = nullptr);

    // The class register that "Dodaj oddelke" shows; it is created after this window.
    void setClassRegister(TF_ODDELKI* classRegister) { m_classRegister = classRegister; }
    // The workbook buttons go below "Dodaj oddelke", in the order added.
    void addWorkbookButton(QPushButton* button);

    void FormShow();
    // Saves what is being edited; false keeps the window open (a results
    // row that could not be scored stays in editing).
    bool FormCloseQuery();
    void reject() override;

    void sbDodajOddelkeClick();

    // The pupil navigator's handlers.
    Then wdbNavInsertClick();
    Then wdbNavDeleteClick();
    Then wdbNavButton1Click();
    Then wdbNavPostClick();
    Then wdbNavButtonClick();
    // The results navigator's handlers.
    Then wwNavButton6Click();
    Then wwNavButton7Click();
    Then wwDBNavigator2ButtonClick();
    Then wwDBNavigator2Button1Click();
    Then wwNavButton8Click();

    // "Prikaži tudi uvožene učence": imported pupils listed too.
    void cbUvozeniToggled(bool on);

    DbNavigator* wdbNav = nullptr;
    QWidget* Panel6 = nullptr;
    DbLineEdit* DBEdit1 = nullptr;
    DbLineEdit* DBEdit2 = nullptr;
    DbDateEdit* wwDBDateTimePicker1 = nullptr;
    DbRadioGroup* DBRadioGroup1 = nullptr;
    QCheckBox* cbUvozeni = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QLabel* Label8 = nullptr;
    DbLookupCombo* wwDBLookupCombo1 = nullptr;
    DbLabel* DBText1 = nullptr;
    DbLabel* DBText2 = nullptr;
    DbNavigator* wwDBNavigator2 = nullptr;
    EditableGrid* wwDBGrid2 = nullptr;
    DatasetTableModel* resultsModel = nullptr;
    QPushButton* sbDodajOddelke = nullptr;
    QPushButton* sbZapri = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPupilPart(QVBoxLayout* layout);
    void buildResultsPart(QVBoxLayout* layout);
    // Follows the datasets' states: an edited pupil opens the edit panel and
    // closes the list; an edited results row opens its grid and closes
    // everything that would move away from it.
    void syncState();
    // Writes what is still being typed (the birth date, an open results
    // cell) to the rows. Text that does not read is reported, left in its
    // field for correction, and the operation stops with SilentAbort.
    void commitTyping();
    void checkBirthDate();
    // A results cell whose text was refused: the message, then the cell
    // opens again with the text for correction.
    void reportRefusedCell();
    // The navigators' clicks leave the focus in the first field of a panel
    // they opened for editing, so that typing goes there.
    void focusEditedPart();

    TDM& m_dm;
    PupilEntry m_entry;
    TF_ODDELKI* m_classRegister = nullptr;
    QVBoxLayout* m_buttonColumn = nullptr;
    int m_workbookButtons = 0;
    struct RefusedCell
    {
        QModelIndex index;
        QString text;
    };
    std::optional<RefusedCell> m_refusedCell;
};

} // namespace gibomer

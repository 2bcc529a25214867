// The register of class-year groups (T_MERITEV rows): adding, checking and
// deleting a group through the data module's shared A_VNOSO dataset.
#pragma once

#include <QString>
#include <QVariant>

namespace gibomer {

class TDM;

class ClassRegister
{
public:
    explicit ClassRegister(TDM& dm);

    // Wires the checks of a group to the shared A_VNOSO, so that every save
    // of a group passes them, whichever window saves it; a corrected year,
    // grade or school type rescores the group's results rows in that save.
    void attach();
    // A group's year is empty or a school year from FirstYear to LastYear;
    // otherwise the message and SilentAbort, and the group stays in editing.
    static void checkGroupBeforeSave(TDM& dm);
    static constexpr int FirstYear = 1950;
    static constexpr int LastYear = 2200;

    // A new group with only its ID set.
    void addGroup();
    void checkGroupEditable();
    // Asks first. A group that still has results rows is deleted only when
    // the user confirms a second question naming their number; the group and
    // its rows then go in one transaction. False when nothing was deleted.
    bool deleteGroup();

    int resultsInGroup(const QVariant& groupId) const;

    // The school-year label before the year: 2002 reads "2001/"; empty for
    // an empty or unreadable year.
    static QString schoolYearLabel(const QString& yearText);

    static const QString NoGroupText;
    static const QString DeleteGroupQuestion;
    static const QString BadYearText;
    static QString deleteResultsQuestion(int count);

private:
    TDM& m_dm;
};

} // namespace gibomer

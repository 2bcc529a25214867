// Why a pupil did not do a test in a school year ("opravičen", "poškodba",
// "odsoten"): stored in T_OPRAVICILO by pupil, school year and test code. A
// test with a reason counts as exempt instead of missing; XT is not affected.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <utility>

namespace gibomer {

class TDM;

// The reasons a teacher can give, in the order the lists offer them.
QStringList exemptionReasons();

// Sets the reason of one pupil's test in the school year `year`; an empty
// reason removes it. Returns false when an empty reason found nothing to
// remove. Throws AppError for a reason or test code that is not known
// (nothing is written then).
bool setExemption(TDM& dm, int pupil, int year, const QString& test, const QString& reason);

// (pupil, test number 1..11) -> reason, for every pupil of the school year.
using YearExemptions = std::map<std::pair<int, int>, QString>;
YearExemptions exemptionsOfYear(TDM& dm, int year);

} // namespace gibomer

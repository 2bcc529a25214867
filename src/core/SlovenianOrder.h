// Slovenian alphabetical order of names and class labels (a b c č ć d dž đ
// e ... s š t ... z ž, capitals and small letters together), from the
// platform's collation, for lists sorted in memory and for ORDER BY.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace gibomer {

// Negative, zero or positive as a comes before, with or after b. Letter case
// makes no difference ("Cerar" = "CERAR"), so that in a list by surname and
// first name the first name decides between CERAR ANA and Cerar Jan, and a
// stable sort by one column keeps the order of the others.
int compareSlovenian(const QString& a, const QString& b);

// The collation name that the program's statements use in ORDER BY
// ("ORDER BY u.PRIIMEK COLLATE SLOVENSKO"). It is registered on the
// program's connection only and never appears in the schema, so the file
// stays readable by any SQLite tool.
inline constexpr const char* SlovenianCollation = "SLOVENSKO";

void registerSlovenianCollation(const QSqlDatabase& db);

} // namespace gibomer

// Slovenian alphabetical order of names and class labels (a b c č ć d dž đ
// e ... s š t ... z ž, capitals and small letters together), from the
// platform's collation, for lists sorted in memory and for ORDER BY.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace gibomer {

// Negative, zero or positive as a comes before, with or after b.
int compareSlovenian(const QString& a, const QString& b);

// The collation name that the program's statements use in ORDER BY
// ("ORDER BY u.PRIIMEK COLLATE SLOVENSKO"). It is registered on the
// program's connection only and never appears in the schema, so the file
// stays readable by any SQLite tool.
inline constexpr const char* SlovenianCollation = "SLOVENSKO";

void registerSlovenianCollation(const QSqlDatabase& db);

} // namespace gibomer

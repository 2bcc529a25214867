// Comparison keys of names and class labels: each text folded to one letter
// case and stored beside it, indexed, so that case-insensitive lookups need no
// collation of ours in the database file and any SQLite tool can rebuild it.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace gibomer {

// "Košir", "KOŠIR" and "košir" give one key, as do a letter written with a
// combining mark and the same letter written whole, and the one-character
// digraphs and their letter pairs ("Ǆ" and "DŽ"). Letters with and without
// marks stay apart: "Košir" is not "Kosir".
QString textKey(const QString& text);
// The key of a text held as UTF-8, as the database's key function stores it
// (plain ASCII skips the Unicode work).
QByteArray textKeyUtf8(const QByteArray& utf8);
// textKeyUtf8(text.toUtf8()), with one allocation for the usual names.
QByteArray utf8TextKey(const QString& text);
// The key as a value to bind: NULL for NULL, the key of the text otherwise.
QVariant textKey(const QVariant& value);

// The key column beside a text column: its name followed by "_KLJUC"
// ("m.ODDELEK" gives "m.ODDELEK_KLJUC").
QString keyColumn(const QString& column);

// A text column and the key column that the program keeps beside it.
struct KeyedColumn
{
    const char* table;
    const char* column;
    const char* keyColumn;
};
inline constexpr KeyedColumn KeyedColumns[] = {
    {"T_UCENEC", "PRIIMEK", "PRIIMEK_KLJUC"},
    {"T_UCENEC", "IME", "IME_KLJUC"},
    {"T_MERITEV", "ODDELEK", "ODDELEK_KLJUC"},
};

// Makes this connection keep the key columns: registers the key function
// GMR_KLJUC and temporary triggers that set the keys whenever the program
// writes a name or a class label. Temporary triggers live in this connection
// only and never reach the file. Tables without their key columns (a database
// whose upgrade has not reached them) are left alone.
void keepTextKeys(const QSqlDatabase& db);

// How many stored keys did not match their text, per table: keys that were
// missing (a new key column, a row inserted by another program) and keys that
// held another text's key (a name changed by another program).
struct KeyRepair
{
    int pupilsFilled = 0;
    int pupilsCorrected = 0;
    int groupsFilled = 0;
    int groupsCorrected = 0;
};

// Sets every key that does not match its text, in one transaction. Needs
// keepTextKeys on the connection first.
KeyRepair repairTextKeys(const QSqlDatabase& db);

} // namespace gibomer

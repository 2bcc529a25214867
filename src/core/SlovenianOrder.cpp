/*
 * Compares texts with a case-insensitive Slovenian QCollator, one per thread. The same comparison
 * is registered with SQLite as a UTF-8 collation, so ORDER BY ... COLLATE and the sorts done in
 * memory give one order.
 */
#include "core/SlovenianOrder.h"

#include "core/Database.h"
#include "core/Errors.h"

#include <QCollator>
#include <QLocale>
#include <sqlite3.h>

namespace gibomer {

namespace {

QCollator makeCollator()
{
    QCollator collator{QLocale(QLocale::Slovenian, QLocale::Slovenia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

const QCollator& collator()
{
    // One per thread: a collator may keep state between comparisons.
    thread_local const QCollator slovenian = makeCollator();
    return slovenian;
}

// SQLite passes bytes with explicit lengths and no terminating zero, so the lengths bound both
// conversions.
int compareUtf8(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    return compareSlovenian(QString::fromUtf8(static_cast<const char*>(a), lengthA),
                            QString::fromUtf8(static_cast<const char*>(b), lengthB));
}

} // namespace

int compareSlovenian(const QString& a, const QString& b)
{
    return collator().compare(a, b);
}

void registerSlovenianCollation(const QSqlDatabase& db)
{
    // The collation is registered on this one connection; the null user pointer is what
    // compareUtf8 receives and ignores.
    const int rc =
        sqlite3_create_collation(sqliteHandle(db), SlovenianCollation, SQLITE_UTF8, nullptr, compareUtf8);
    if (rc != SQLITE_OK)
        throw AppError(QStringLiteral("Slovenskega vrstnega reda ni mogoče nastaviti (%1).").arg(rc));
}

} // namespace gibomer

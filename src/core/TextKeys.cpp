// The key function, the temporary triggers that keep the key columns, and the
// repair of keys that another program left behind.
#include "core/TextKeys.h"

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Sql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace gibomer {

namespace {

bool isAscii(const char* text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

// GMR_KLJUC(text): runs for every row that the program writes and for every
// row at start, so ASCII text (most first names) skips the Unicode work.
void keyFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    const QByteArray key = textKeyUtf8(QByteArray::fromRawData(text, length));
    sqlite3_result_text(context, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

QStringList columnsOf(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i).toUpper();
    return names;
}

// The keyed columns of one table whose key column exists.
std::vector<KeyedColumn> keyedColumnsOf(const QSqlDatabase& db, const char* table)
{
    const QStringList existing = columnsOf(db, QString::fromLatin1(table));
    std::vector<KeyedColumn> result;
    for (const KeyedColumn& k : KeyedColumns) {
        if (qstrcmp(k.table, table) == 0 && existing.contains(QString::fromLatin1(k.keyColumn)))
            result.push_back(k);
    }
    return result;
}

const char* const KeyedTables[] = {"T_UCENEC", "T_MERITEV"};

// "K1=GMR_KLJUC(<prefix>C1),K2=..." for the table's keyed columns.
QString keyAssignments(const std::vector<KeyedColumn>& columns, const QString& prefix)
{
    QStringList parts;
    for (const KeyedColumn& k : columns)
        parts << QStringLiteral("%1=GMR_KLJUC(%2%3)")
                     .arg(QLatin1String(k.keyColumn), prefix, QLatin1String(k.column));
    return parts.join(QLatin1Char(','));
}

// A row whose keys do not all match their texts; with onlyStale, a row where
// some key holds another text's key (not merely NULL).
QString mismatch(const std::vector<KeyedColumn>& columns, bool onlyStale, const QString& prefix = QString())
{
    QStringList parts;
    for (const KeyedColumn& k : columns) {
        const QString key = prefix + QLatin1String(k.keyColumn);
        const QString expected = QStringLiteral("GMR_KLJUC(%1%2)").arg(prefix, QLatin1String(k.column));
        parts << (onlyStale ? QStringLiteral("(%1 IS NOT NULL AND %1 IS NOT %2)").arg(key, expected)
                            : QStringLiteral("%1 IS NOT %2").arg(key, expected));
    }
    return parts.join(QStringLiteral(" OR "));
}

} // namespace

namespace {

// The lower-case letter of one of the capitals č ć đ š ž and their small
// letters themselves; 0 for any other character.
char16_t slovenianSmall(char16_t c)
{
    switch (c) {
    case u'Č':
    case u'č':
        return u'č';
    case u'Ć':
    case u'ć':
        return u'ć';
    case u'Đ':
    case u'đ':
        return u'đ';
    case u'Š':
    case u'š':
        return u'š';
    case u'Ž':
    case u'ž':
        return u'ž';
    default:
        return 0;
    }
}

} // namespace

QString textKey(const QString& text)
{
    // Most names hold only ASCII and č ć đ š ž: each of these characters is
    // its own normal form and folds to its small letter, so the key is the
    // text in small letters, without the Unicode tables' work. (A null or
    // empty text takes the long way, which keeps a null text null.)
    if (text.isEmpty())
        return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString key(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        } else if (const char16_t small = slovenianSmall(c)) {
            out[i] = small;
        } else {
            return text.normalized(QString::NormalizationForm_KC)
                .toCaseFolded()
                .normalized(QString::NormalizationForm_KC);
        }
    }
    return key;
}

QByteArray textKeyUtf8(const QByteArray& utf8)
{
    if (isAscii(utf8.constData(), static_cast<int>(utf8.size())))
        return utf8.toLower();
    return textKey(QString::fromUtf8(utf8)).toUtf8();
}

QByteArray utf8TextKey(const QString& text)
{
    // textKey's short road, written straight as UTF-8 (č ć đ š ž take two
    // bytes each); anything else, and the empty text, the long way.
    if (text.isEmpty())
        return textKeyUtf8(text.toUtf8());
    QByteArray key(text.size() * 2, Qt::Uninitialized);
    char* out = key.data();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            *out++ = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
        } else if (const char16_t small = slovenianSmall(c)) {
            *out++ = char(0xC0 | (small >> 6));
            *out++ = char(0x80 | (small & 0x3F));
        } else {
            return textKeyUtf8(text.toUtf8());
        }
    }
    key.truncate(out - key.constData());
    return key;
}

QVariant textKey(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return textKey(value.toString());
}

QString keyColumn(const QString& column)
{
    return column + QStringLiteral("_KLJUC");
}

void keepTextKeys(const QSqlDatabase& db)
{
    const int rc = sqlite3_create_function(sqliteHandle(db), "GMR_KLJUC", 1,
                                           SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                           keyFunction, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw AppError(QStringLiteral("Primerjave besedil ni mogoče nastaviti (%1).").arg(rc));

    for (const char* table : KeyedTables) {
        const std::vector<KeyedColumn> columns = keyedColumnsOf(db, table);
        if (columns.empty())
            continue;
        QStringList watched;
        for (const KeyedColumn& k : columns)
            watched << QLatin1String(k.column);
        const QString name = QString::fromLatin1(table);
        const QString body = QStringLiteral("BEGIN UPDATE %1 SET %2 WHERE rowid=NEW.rowid; END")
                                 .arg(name, keyAssignments(columns, QStringLiteral("NEW.")));
        // A row written with its keys already right (the import's) needs no update.
        execSql(db, QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS GMR_%1_KLJUC_VSTAVI "
                                   "AFTER INSERT ON main.%1 WHEN %2 %3")
                        .arg(name, mismatch(columns, false, QStringLiteral("NEW.")), body));
        execSql(db, QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS GMR_%1_KLJUC_POPRAVI "
                                   "AFTER UPDATE OF %2 ON main.%1 %3")
                        .arg(name, watched.join(QLatin1Char(',')), body));
    }
}

KeyRepair repairTextKeys(const QSqlDatabase& db)
{
    KeyRepair repair;
    Transaction transaction(db);
    for (const char* table : KeyedTables) {
        const std::vector<KeyedColumn> columns = keyedColumnsOf(db, table);
        if (columns.empty())
            continue;
        const QString name = QString::fromLatin1(table);
        QSqlQuery count =
            execSql(db, QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN %1 THEN 1 ELSE 0 END),0) "
                                       "FROM %2 WHERE %3")
                            .arg(mismatch(columns, true), name, mismatch(columns, false)));
        count.next();
        const int all = count.value(0).toInt();
        const int stale = count.value(1).toInt();
        if (all == 0)
            continue;
        execSql(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                        .arg(name, keyAssignments(columns, QString()), mismatch(columns, false)));
        const bool pupils = name == QLatin1String("T_UCENEC");
        (pupils ? repair.pupilsCorrected : repair.groupsCorrected) = stale;
        (pupils ? repair.pupilsFilled : repair.groupsFilled) = all - stale;
    }
    transaction.commit();
    return repair;
}

} // namespace gibomer

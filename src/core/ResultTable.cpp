// Read-only result rows and the grid sort they share with the datasets.
#include "core/ResultTable.h"

#include "core/SlovenianOrder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace gibomer {

// Takes both arguments by value and moves them in, so callers that pass temporaries hand over
// their lists without a copy.
ResultTable::ResultTable(QStringList fields, std::vector<std::vector<QVariant>> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

// Field names are read from the record before the first next(), so an empty result still keeps its
// names, and every row gets exactly one value per field.
ResultTable ResultTable::query(const QSqlDatabase& db, const QString& sql, const SqlParams& params)
{
    QSqlQuery query = execSql(db, sql, params);
    const QSqlRecord record = query.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    std::vector<std::vector<QVariant>> rows;
    while (query.next()) {
        std::vector<QVariant> row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row.push_back(query.value(i));
        rows.push_back(std::move(row));
    }
    return ResultTable(std::move(fields), std::move(rows));
}

// A linear search in field order: if two names differ only in letter case, the first one always
// wins.
int ResultTable::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultTable::value(int row, int column) const
{
    // A fieldIndex() of -1 for an unknown name falls in here too, so value(row, name) also gives
    // an invalid QVariant.
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[row][column];
}

QVariant ResultTable::value(int row, const QString& name) const
{
    return value(row, fieldIndex(name));
}

ResultTable ResultTable::sorted(const QString& sort) const
{
    const SortOrder order = parseSort(sort);
    const int index = fieldIndex(order.field);
    if (order.field.isEmpty() || index < 0)
        return *this;
    ResultTable copy = *this;
    // The descending case tests c > 0 rather than reversing the sort, so equal cells still keep
    // their order, and NULLs, which come first ascending, come last.
    std::stable_sort(copy.m_rows.begin(), copy.m_rows.end(), [&](const auto& a, const auto& b) {
        const int c = compareCells(a[index], b[index]);
        return order.descending ? c > 0 : c < 0;
    });
    return copy;
}

int compareCells(const QVariant& a, const QVariant& b)
{
    // NULLs first in ascending order.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Names and class labels in Slovenian alphabetical order.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return compareSlovenian(a.toString(), b.toString());
    // QVariant::compare orders numbers and dates; it gives Unordered for kinds it cannot compare
    // (a number against a text), and those fall through to the text comparison at the end.
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    return compareSlovenian(a.toString(), b.toString());
}

SortOrder parseSort(const QString& sort)
{
    SortOrder order;
    order.field = sort.trimmed();
    // "PRIIMEK  DESC" ends with " DESC", chop(5) leaves "PRIIMEK " and trimming gives "PRIIMEK"; a
    // bare "desc" has no leading space left after trimming, so it stays a field name.
    if (order.field.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
        order.descending = true;
        order.field.chop(5);
        order.field = order.field.trimmed();
    }
    return order;
}

} // namespace gibomer

// The rows a statement returned, as a plain value: field names and values,
// no connection, no current row, no state. Read-only results (the analysis
// and its reference values, the ranking, the pupil search) travel from the
// core to the windows in this form; the windows only show and sort them.
#pragma once

#include "core/Sql.h"

#include <QStringList>
#include <QVariant>
#include <vector>

namespace gibomer {

class ResultTable
{
public:
    ResultTable() = default;
    ResultTable(QStringList fields, std::vector<std::vector<QVariant>> rows);

    // Runs the statement and keeps every row; throws DbError when it is refused.
    static ResultTable query(const QSqlDatabase& db, const QString& sql, const SqlParams& params = {});

    QStringList fieldNames() const { return m_fields; }
    // Field names are matched without regard to case; -1 when absent.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // An invalid QVariant for a row or field that does not exist.
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& name) const;

    // A copy in the order of a grid title sort: "FIELD" ascending or
    // "FIELD desc"; stable, so equal values keep their order. An empty sort
    // or an unknown field keeps the order as it is.
    ResultTable sorted(const QString& sort) const;

    bool operator==(const ResultTable& other) const = default;

private:
    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
};

// The order of two cells in a grid sort: NULL first, then by value, texts in
// Slovenian alphabetical order. Negative, zero or positive.
int compareCells(const QVariant& a, const QVariant& b);

// Splits a sort text ("FIELD" or "FIELD desc") into the field and the direction.
struct SortOrder
{
    QString field;
    bool descending = false;
};
SortOrder parseSort(const QString& sort);

} // namespace gibomer

// A read-only grid over a result value (analysis rows, ranking, found
// pupils): the window hands it the rows, a title click sorts them here, and
// the view's current row is the row the user looks at.
#pragma once

#include "core/ResultTable.h"
#include "ui/widgets/GridModel.h"

namespace gibomer {

class ResultTableModel : public GridModel
{
    Q_OBJECT
public:
    explicit ResultTableModel(QList<GridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;

    // Shows these rows, in the sort chosen last.
    void setTable(ResultTable table);
    // The rows as shown, sorted.
    const ResultTable& table() const { return m_shown; }

    // "FIELD" ascending or "FIELD desc"; empty keeps the rows' own order.
    void setSort(const QString& sort);
    QString sort() const { return m_sort; }

    // Shows the model in the view with the column widths; after new rows or
    // a new sort the first row is the current one.
    void attachTo(QTableView* view);

protected:
    QVariant cellValue(int row, const QString& field) const override;

private:
    void reshow();

    ResultTable m_rows;
    ResultTable m_shown;
    QString m_sort;
};

} // namespace gibomer

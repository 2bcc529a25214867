// The read-only result grid and its title sort.
#include "ui/widgets/ResultTableModel.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace gibomer {

ResultTableModel::ResultTableModel(QList<GridColumn> columns, QObject* parent)
    : GridModel(std::move(columns), parent)
{
}

int ResultTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown.rowCount();
}

QVariant ResultTableModel::cellValue(int row, const QString& field) const
{
    return m_shown.value(row, field);
}

void ResultTableModel::setTable(ResultTable table)
{
    m_rows = std::move(table);
    reshow();
}

void ResultTableModel::setSort(const QString& sort)
{
    m_sort = sort;
    reshow();
}

void ResultTableModel::reshow()
{
    beginResetModel();
    m_shown = m_rows.sorted(m_sort);
    endResetModel();
}

void ResultTableModel::attachTo(QTableView* view)
{
    showIn(view);
    auto firstRow = [this, view] {
        if (rowCount() > 0 && view->selectionModel())
            view->selectionModel()->setCurrentIndex(index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
    };
    connect(this, &QAbstractItemModel::modelReset, view, firstRow);
    firstRow();
}

} // namespace gibomer

// The dataset grid: rows, the current row and typing into the row being edited.
#include "ui/widgets/DatasetTableModel.h"

#include "core/Formats.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace gibomer {

DatasetTableModel::DatasetTableModel(Dataset& dataset, QList<GridColumn> columns, QObject* parent)
    : GridModel(std::move(columns), parent), m_dataset(dataset)
{
    connect(&m_dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&m_dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_dataset.rowCount();
}

QVariant DatasetTableModel::cellValue(int row, const QString& field) const
{
    return m_dataset.value(row, field);
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = GridModel::flags(index);
    if (m_editable && m_dataset.isEditing() && index.row() == m_dataset.currentRow())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_dataset.isEditing() || index.row() != m_dataset.currentRow())
        return false;
    const GridColumn& c = columns()[index.column()];
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) {
        m_dataset.setField(c.field, QVariant());
    } else if (const auto number = parseTypedNumber(text)) {
        m_dataset.setField(c.field, *number);
    } else {
        if (rejectedInput)
            rejectedInput(index, value.toString());
        return false; // not a number: the cell keeps its value
    }
    return true;
}

void DatasetTableModel::attachTo(QTableView* view)
{
    showIn(view);

    auto syncView = [this, view] {
        const int row = m_dataset.currentRow();
        if (row >= 0 && view->selectionModel())
            view->selectionModel()->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows);
    };
    connect(&m_dataset, &Dataset::currentRowChanged, view, syncView);
    connect(this, &QAbstractItemModel::modelReset, view, syncView);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != m_dataset.currentRow() && !m_dataset.isEditing())
                    m_dataset.moveTo(current.row());
            });
    syncView();
}

} // namespace gibomer

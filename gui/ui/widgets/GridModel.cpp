// Cell texts, alignment, colours and widths shared by every grid.
#include "ui/widgets/GridModel.h"

#include "core/Formats.h"

#include <QDate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

namespace gibomer {

GridModel::GridModel(QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void GridModel::setColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].title == title)
        return;
    m_columns[column].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QString GridModel::displayText(int row, int column) const
{
    const GridColumn& c = m_columns[column];
    const QVariant v = cellValue(row, c.field);
    if (v.isNull() || !v.isValid())
        return {};
    if (cellText) {
        if (std::optional<QString> text = cellText(c.field, v))
            return *text;
    }
    if (c.field.compare(QLatin1String("SPOL"), Qt::CaseInsensitive) == 0)
        return sexText(v);
    if (c.isDate) {
        const QDate date = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return date.isValid() ? formatDate(date) : v.toString();
    }
    if (c.decimals >= 0) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? formatFixed(d, c.decimals) : v.toString();
    }
    if (v.typeId() == QMetaType::Double)
        return formatGeneral(v.toDouble());
    return v.toString();
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const GridColumn& c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        // Numbers line up on the right, whether or not the column has a format.
        const int type = cellValue(index.row(), c.field).typeId();
        const bool number = c.decimals >= 0 || type == QMetaType::Double || type == QMetaType::Int ||
                            type == QMetaType::LongLong;
        return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        if (cellColour) {
            if (const auto colour = cellColour(index.row(), c.field))
                return *colour;
        }
        return {};
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void GridModel::showIn(QTableView* view)
{
    view->setModel(this);
    const QFontMetrics metrics(view->font());
    const int charWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < m_columns.size(); ++i)
        view->setColumnWidth(i, m_columns[i].widthChars * charWidth + 12);
    view->verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
}

} // namespace gibomer

// The analysis grid's parts: a header with a group title over the "vr." and
// "T" columns of each test, the columns of A_PVRE and A_REFERENCE, and a
// delegate that keeps text readable on dark year colours.
#pragma once

#include "ui/widgets/GridModel.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace gibomer {

// Two title lines: sections with a group title show it across the group on
// the upper line and their own title below; the others span both lines. With
// units, a third line shows a section's unit under its title.
class TwoLineHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TwoLineHeader(QWidget* parent = nullptr);
    // One entry per section: its group title, or empty.
    void setGroups(const QStringList& groups);
    QString groupOf(int section) const { return section < m_groups.size() ? m_groups[section] : QString(); }
    // One entry per section: its unit, or empty.
    void setUnits(const QStringList& units);
    QString unitOf(int section) const { return section < m_units.size() ? m_units[section] : QString(); }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int lineCount() const;

    QStringList m_groups;
    QStringList m_units;
};

// Text in white on dark cell colours, black on light ones.
class ContrastDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// LETO_MERITVE, then "vr." and "T" of each test, then XT.
QList<GridColumn> analysisGridColumns();
QStringList analysisGridGroups();
// The raw value columns' units ("mm", "0,1 kg", ...); empty for the others.
QStringList analysisGridUnits();
// The eleven averaged reference values, titled by test and unit.
QList<GridColumn> referenceGridColumns();

// The header colours: white on blue.
inline const QColor HeaderBlue(117, 124, 228);

} // namespace gibomer

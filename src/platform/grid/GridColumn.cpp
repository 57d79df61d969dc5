/*
 * Holds one grid column's properties and tells its owner, by kind of change, when one that affects
 * the header, display, footer or editing is set. Visibility, width and display order take another
 * path: setters keep a local copy and pass the value to the owner's layout, while getters ask that
 * layout and fall back on the copy only when there is none. Alignment and editor are worked out on
 * reading from the numeric flag and drop-down name unless set explicitly. Dates stay text and are
 * reformatted only for showing.
 */
#include "GridColumn.h"

#include "DatePatterns.h"
#include "GridDelegates.h"

#include <QDateTime>
#include <algorithm>

namespace tav {

GridColumn::GridColumn(GridColumnOwner* owner, int index, const QString& dataField, const QString& caption)
    : owner_(owner), index_(index), dataField_(dataField), caption_(caption.isEmpty() ? dataField : caption),
      order_(index)
{
}

void GridColumn::changed(Change what)
{
    owner_->columnPropertyChanged(index_, what);
}

void GridColumn::setDataField(const QString& field)
{
    dataField_ = field;
}

void GridColumn::setCaption(const QString& caption)
{
    caption_ = caption;
    changed(Change::Header);
}

bool GridColumn::isVisible() const
{
    const GridColumnLayout* l = owner_->columnLayout();
    return l ? l->isColumnVisible(index_) : visible_;
}

void GridColumn::setVisible(bool visible)
{
    visible_ = visible;
    if (GridColumnLayout* l = owner_->columnLayout())
        l->setColumnVisible(index_, visible);
}

int GridColumn::width() const
{
    const GridColumnLayout* l = owner_->columnLayout();
    return l ? l->columnWidth(index_) : width_;
}

void GridColumn::setWidth(int width)
{
    // Negative widths become 0 before both the local copy and the layout receive them.
    width_ = std::max(width, 0);
    if (GridColumnLayout* l = owner_->columnLayout())
        l->setColumnWidth(index_, width_);
}

int GridColumn::order() const
{
    const GridColumnLayout* l = owner_->columnLayout();
    return l ? l->columnOrder(index_) : order_;
}

void GridColumn::setOrder(int order)
{
    // With 5 columns an order of 9 becomes 4. The inner max keeps the upper bound at 0 when there
    // are no columns, since std::clamp needs a low bound no greater than the high one.
    order_ = std::clamp(order, 0, std::max(owner_->columnTotal() - 1, 0));
    if (GridColumnLayout* l = owner_->columnLayout())
        l->setColumnOrder(index_, order_);
}

void GridColumn::setNumeric(bool numeric)
{
    if (numeric_ == numeric)
        return;
    numeric_ = numeric;
    // Both are announced because the flag decides the default alignment as well as the editor that
    // Auto resolves to.
    changed(Change::Display);
    changed(Change::Editing);
}

void GridColumn::setNumberFormat(const QString& pattern)
{
    if (pattern == format_.pattern())
        return;
    format_ = GridNumberFormat(pattern);
    changed(Change::Display);
}

void GridColumn::setDateFormat(const QString& pattern)
{
    if (pattern == dateFormat_)
        return;
    dateFormat_ = pattern;
    // The translated pattern is kept beside the original, so shownText need not convert it for
    // each cell; the two must change together.
    qtDateFormat_ = pattern.isEmpty() ? QString() : GridDateDelegate::qtDatePattern(pattern);
    changed(Change::Display);
}

QString GridColumn::shownText(const QString& text) const
{
    // The length test must come first, as it makes indexing positions 4 and 7 valid.
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return text;
    // a column without a date format shows a date or a moment as the program shows them everywhere
    static const QString dateTime = GridDateDelegate::qtDatePattern(DateTimeKindPattern);
    const QString format = qtDateFormat_.isEmpty() ? dateTime : qtDateFormat_;
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return text;
    if (text.size() == 10) { // a bare date shows no time, whatever the format's time part
        const qsizetype hour = format.indexOf(u'H');
        return date.toString(hour < 0 ? format : format.left(hour).trimmed());
    }
    // A moment is exactly 19 characters: 10 of date, a space or T, then 8 of time starting at
    // position 11.
    if (text.size() != 19 || (text[10] != u' ' && text[10] != u'T'))
        return text;
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? QDateTime(date, time).toString(format) : text;
}

Qt::Alignment GridColumn::alignment() const
{
    if (alignment_ & Qt::AlignHorizontal_Mask)
        return alignment_;
    return numeric_ ? Qt::AlignRight : Qt::AlignLeft;
}

void GridColumn::setAlignment(Qt::Alignment alignment)
{
    // Only horizontal bits are kept; passing none brings back the default by numeric flag.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    changed(Change::Display);
}

void GridColumn::setWidthSample(const QString& sample)
{
    if (sample == widthSample_)
        return;
    widthSample_ = sample;
    changed(Change::Display);
}

void GridColumn::setFooterText(const QString& text)
{
    if (text == footerText_)
        return;
    footerText_ = text;
    changed(Change::Footer);
}

void GridColumn::setAllowFocus(bool allow)
{
    allowFocus_ = allow;
    changed(Change::Editing);
}

void GridColumn::setMandatory(bool mandatory)
{
    mandatory_ = mandatory;
    changed(Change::Header);
}

GridEditor GridColumn::editor() const
{
    if (editor_ != GridEditor::Auto)
        return editor_;
    // A drop-down name wins over the numeric flag, so a numeric column with one still edits
    // through its list.
    if (!dropDown_.isEmpty())
        return GridEditor::DropDown;
    return numeric_ ? GridEditor::Number : GridEditor::Text;
}

void GridColumn::setEditor(GridEditor editor)
{
    editor_ = editor;
    changed(Change::Editing);
}

void GridColumn::setDropDown(const QString& name)
{
    dropDown_ = name;
    changed(Change::Editing);
}

void GridColumn::setButton(bool button)
{
    button_ = button;
    changed(Change::Editing);
}

} // namespace tav

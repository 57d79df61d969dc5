#pragma once
// One column of a grid, addressed by its data field. Its index (the position of its cells in a row)
// never changes; users change only where it is shown (visibility, width, display order), and they
// may do so per split (GridSplit). The setters here that concern showing act on every split.

#include "GridNumberFormat.h"

#include <QString>
#include <Qt>

namespace tav {

class GridColumnOwner;
class GridModel;

// CheckBox: a tick box, toggled by a click or Space, holding -1 when ticked and 0 when not.
enum class GridEditor { Auto, Text, Number, Date, DropDown, CheckBox };

// Where visibility, widths and display order live: the splits of the grid that shows the model.
class GridColumnLayout
{
public:
    virtual ~GridColumnLayout() = default;
    virtual bool isColumnVisible(int column) const = 0; // shown in at least one split
    virtual void setColumnVisible(int column, bool visible) = 0;
    virtual int columnWidth(int column) const = 0;
    virtual void setColumnWidth(int column, int width) = 0;
    virtual int columnOrder(int column) const = 0; // display position in the first split
    virtual void setColumnOrder(int column, int order) = 0;
};

class GridColumn
{
public:
    enum class Change { Header, Display, Footer, Editing };
    static constexpr int DefaultWidth = 80;

    int index() const { return index_; }
    const QString& dataField() const { return dataField_; }
    void setDataField(const QString& field);
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);

    // Showing (pixels for widths; order is the display position, clamped to the column count).
    bool isVisible() const;
    void setVisible(bool visible);
    int width() const;
    void setWidth(int width);
    int order() const;
    void setOrder(int order);

    // Numbers: the flag alone makes a column numeric; the footer never does.
    bool isNumeric() const { return numeric_; }
    void setNumeric(bool numeric);
    const QString& numberFormat() const { return format_.pattern(); }
    void setNumberFormat(const QString& pattern);
    const GridNumberFormat& format() const { return format_; }
    const QString& formatKind() const { return formatKind_; } // the field dictionary's format kind
    void setFormatKind(const QString& kind) { formatKind_ = kind; }
    // Dates: the format a date held as text ("2026-12-15", "2026-12-15 10:30:00") is shown in, in the
    // notation of the field dictionary ("yyyy/mm/dd", "yyyy/mm/dd hh:nn:ss"); the cell keeps its text.
    // Empty: shown as held.
    const QString& dateFormat() const { return dateFormat_; }
    void setDateFormat(const QString& pattern);
    // The text as the column shows it: a date in the column's date format, anything else as it is.
    QString shownText(const QString& text) const;
    Qt::Alignment alignment() const; // numbers right, texts left unless set
    void setAlignment(Qt::Alignment alignment);

    const QString& footerText() const { return footerText_; }
    void setFooterText(const QString& text);
    // Never narrower than this text in the grid's font, whatever font the grid takes later (a serial
    // number shown whole); empty for no such floor.
    const QString& widthSample() const { return widthSample_; }
    void setWidthSample(const QString& sample);
    // A footer the window works out itself (not a sum or a count of the lines): the grid leaves it.
    bool isFooterFixed() const { return footerFixed_; }
    void setFooterFixed(bool fixed) { footerFixed_ = fixed; }

    // Entering and editing
    bool allowFocus() const { return allowFocus_; }
    void setAllowFocus(bool allow);
    bool isLocked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    // Why the column takes no typing where the grid takes edits (what the user is told when he types
    // into it); empty: the program's general word.
    const QString& typingRefusal() const { return typingRefusal_; }
    void setTypingRefusal(const QString& why) { typingRefusal_ = why; }
    bool isMandatory() const { return mandatory_; } // caption shown in red
    void setMandatory(bool mandatory);
    GridEditor editor() const; // Auto resolves to DropDown, Number or Text
    void setEditor(GridEditor editor);
    const QString& dropDown() const { return dropDown_; } // name of a GridDropDown
    void setDropDown(const QString& name);
    const QString& externalEditor() const { return externalEditor_; }
    void setExternalEditor(const QString& name) { externalEditor_ = name; }
    bool hasButton() const { return button_; } // a button in the current cell: Grid::buttonClicked
    void setButton(bool button);

    // Flags the grid services keep with the column
    const QString& defaultValue() const { return defaultValue_; }
    void setDefaultValue(const QString& value) { defaultValue_ = value; }
    bool isConfigurable() const { return configurable_; }
    void setConfigurable(bool configurable) { configurable_ = configurable; }

private:
    friend class GridModel;
    GridColumn(GridColumnOwner* owner, int index, const QString& dataField, const QString& caption);
    void changed(Change what);

    GridColumnOwner* owner_;
    int index_;
    QString dataField_, caption_, footerText_, formatKind_, dateFormat_, qtDateFormat_, dropDown_, externalEditor_, defaultValue_, widthSample_,
        typingRefusal_;
    GridNumberFormat format_;
    Qt::Alignment alignment_;
    GridEditor editor_ = GridEditor::Auto;
    int width_ = DefaultWidth;
    int order_;
    bool visible_ = true;
    bool numeric_ = false;
    bool allowFocus_ = true;
    bool locked_ = false;
    bool mandatory_ = false;
    bool button_ = false;
    bool configurable_ = true;
    bool footerFixed_ = false;
};

// What a column asks of the model that holds it: where it is shown, how many columns there are, and
// whom to tell of a change.
class GridColumnOwner
{
public:
    virtual GridColumnLayout* columnLayout() const = 0;
    virtual int columnTotal() const = 0;
    virtual void columnPropertyChanged(int column, GridColumn::Change what) = 0;

protected:
    ~GridColumnOwner() = default;
};

} // namespace tav

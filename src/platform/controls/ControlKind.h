#pragma once
// The kinds of control a window is made of. Windows and the form services tell controls apart by
// kind; each kind keeps the type name the field dictionary and the bill rules use for it.

#include <QString>

namespace tav {

enum class ControlKind {
    None,         // not a control of the kit (layout helpers, pages, foreign widgets)
    TextBox,      // plain text box, single- or multi-line
    TDBText,      // formatted text field
    TDBNumber,    // number field whose value may be empty
    TDBDate,      // date field whose value may be empty
    TDBCombo,     // list combo: shows a name, keeps the code of the chosen row in its Tag
    TDBList,      // list of rows
    ComboBox,     // plain drop-down list read by its selected index
    CheckBox,
    OptionButton,
    Label,
    Image,
    CommandButton,
    PushButton,   // toolbar push button; its Tag may name the module it depends on
    Frame,        // container with a caption
    C1Elastic,    // sizer panel (container)
    PictureBox,   // panel (container)
    C1Tab,        // tab container
    TabControl,   // tab strip container
    TreeView,
    TDBGrid,      // data grid (built by the grid layer)
    TDBDropDown,  // grid drop-down list (built by the grid layer)
};

// "TDBCombo", "CheckBox" ...; empty for None.
QString typeName(ControlKind kind);
// The kind of a type name, compared exactly; None when unknown.
ControlKind kindFromTypeName(const QString& name);

// Controls that hold other controls: a control inside one of them has it as its immediate container.
bool isContainerKind(ControlKind kind);
// Fields the user types into: they take the focus colour, select on entry and are trimmed on leaving.
bool isEntryKind(ControlKind kind);

} // namespace tav

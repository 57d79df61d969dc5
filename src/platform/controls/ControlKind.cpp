/*
 * Translates control kinds to and from their type names, and sorts out which kinds are containers
 * and which are entry fields. Both translations search one table with a single row per kind, so a
 * listed kind and its name convert back to each other.
 */
#include "ControlKind.h"

#include <array>
#include <utility>

namespace tav {

namespace {
// None has no row, which is why its name is empty. A new kind needs a row and a higher count; a
// count set too high would add entries of None with a null name.
constexpr std::array<std::pair<ControlKind, const char*>, 21> kNames{{
    {ControlKind::TextBox, "TextBox"},
    {ControlKind::TDBText, "TDBText"},
    {ControlKind::TDBNumber, "TDBNumber"},
    {ControlKind::TDBDate, "TDBDate"},
    {ControlKind::TDBCombo, "TDBCombo"},
    {ControlKind::TDBList, "TDBList"},
    {ControlKind::ComboBox, "ComboBox"},
    {ControlKind::CheckBox, "CheckBox"},
    {ControlKind::OptionButton, "OptionButton"},
    {ControlKind::Label, "Label"},
    {ControlKind::Image, "Image"},
    {ControlKind::CommandButton, "CommandButton"},
    {ControlKind::PushButton, "PushButton"},
    {ControlKind::Frame, "Frame"},
    {ControlKind::C1Elastic, "C1Elastic"},
    {ControlKind::PictureBox, "PictureBox"},
    {ControlKind::C1Tab, "C1Tab"},
    {ControlKind::TabControl, "TabControl"},
    {ControlKind::TreeView, "TreeView"},
    {ControlKind::TDBGrid, "TDBGrid"},
    {ControlKind::TDBDropDown, "TDBDropDown"},
}};
} // namespace

QString typeName(ControlKind kind)
{
    for (const auto& [k, name] : kNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

ControlKind kindFromTypeName(const QString& name)
{
    for (const auto& [k, n] : kNames) {
        if (name == QLatin1String(n))
            return k;
    }
    return ControlKind::None;
}

bool isContainerKind(ControlKind kind)
{
    // A container kind missing here would itself be listed by boundControls(), but not the
    // controls inside it.
    switch (kind) {
    case ControlKind::Frame:
    case ControlKind::C1Elastic:
    case ControlKind::PictureBox:
    case ControlKind::C1Tab:
    case ControlKind::TabControl:
        return true;
    default:
        return false;
    }
}

bool isEntryKind(ControlKind kind)
{
    // Check boxes and option buttons are left out, although Enter moves on from them too.
    switch (kind) {
    case ControlKind::TextBox:
    case ControlKind::TDBText:
    case ControlKind::TDBNumber:
    case ControlKind::TDBDate:
    case ControlKind::TDBCombo:
    case ControlKind::ComboBox:
        return true;
    default:
        return false;
    }
}

} // namespace tav

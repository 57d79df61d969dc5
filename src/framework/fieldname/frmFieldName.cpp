#include "frmFieldName.h"

#include "BoundText.h"
#include "Grid.h"
#include "GridHelper.h"
#include "Helper.h"
#include "ModuleTree.h"
#include "frmGridListSet.h"

#include <QTreeWidget>

namespace {

record::Plan FieldNamePlan()
{
    record::Plan plan;
    plan.formName = QStringLiteral("frmFieldName");
    plan.title = QStringLiteral("字段设置");
    plan.model = QStringLiteral("fieldName");
    plan.tableName = QStringLiteral("tbFieldName");
    plan.columns = [](tav::Grid& grid) {
        for (const char* field : {"seq_no", "field_name", "chinese_name", "english_name", "control_type",
                                  "control_type_name", "format_no", "format_name", "allow_focus", "must_input",
                                  "visible", "remark"})
            grid.addColumn(QString::fromLatin1(field));
        for (const char* field : {"seq_no", "allow_focus", "must_input", "visible"})
            grid.column(QString::fromLatin1(field))->setNumeric(true);
    };
    for (const char* field : {"field_name", "chinese_name", "english_name", "remark"})
        plan.editors.append({QString::fromLatin1(field), QStringLiteral("ete_") + QLatin1String(field)});
    plan.dropDowns = {{QStringLiteral("control_type_name"), QStringLiteral("tdd_control_type")},
                      {QStringLiteral("format_name"), QStringLiteral("tdd_format")}};
    plan.rowFrame = QStringLiteral("frameRow");
    plan.rowButtons = {{"PushButton2", QStringLiteral("上移"), record::RowStep::MoveUp},
                       {"PushButton1", QStringLiteral("下移"), record::RowStep::MoveDown},
                       {"PushButton3", QStringLiteral("删除行"), record::RowStep::Delete},
                       {"PushButton6", QStringLiteral("重新编号"), record::RowStep::Renumber}};
    return plan;
}

} // namespace

frmFieldName::frmFieldName(QWidget* parent) : RecordWindow(FieldNamePlan(), parent)
{
    tav::Grid* grid = RecordGrid();
    connect(grid, &tav::Grid::afterColUpdate, this,
            [grid](int, int column) { SharedGridHelper().FillListOnGrid(*grid, column); });
    connect(grid, &tav::Grid::headerClicked, this,
            [grid](int column) { SharedGridHelper().SortGridByColumn(*grid, column); });
    connect(grid, &tav::Grid::cellDoubleClicked, this, [this] { ListGrid_DblClick(); });
    Form_Load();
}

frmFieldName::~frmFieldName() = default;

void frmFieldName::Form_Load()
{
    // The save goes by the module selected in the tree, and the dictionary copy is reloaded after it.
    Load();
    fieldname::FillModuleTree(Tree(), &fieldname::ServerModuleChildren);
    // The first query (no key) answered the rows that serve every window: the window says so, so
    // that an edit and a save started now act on those rows.
    if (QTreeWidgetItem* global = Tree()->topLevelItem(0))
        ShowNode(global, fieldname::GlobalKey);
}

void frmFieldName::NodeClicked(QTreeWidgetItem* node)
{
    // While a module is being edited its rows stay on the window.
    if (!node || !Handler().isView())
        return;
    const QString key = fieldname::NodeKey(node);
    Handler().MoveBillByNo(key);
    ShowNode(node, key);
}

bool frmFieldName::OnSave()
{
    QTreeWidgetItem* node = Tree()->currentItem();
    if (!node)
        return false;
    QString key = fieldname::NodeKey(node);
    if (!Handler().SaveBill(key))
        return false;
    SharedHelper().RefreshFieldName();
    return true;
}

void frmFieldName::ListGrid_DblClick()
{
    // A cell being edited keeps the double click for itself.
    if (!Tree()->currentItem() || RecordGrid()->isEditing())
        return;
    frmGridListSet dialog(this);
    dialog.ShowForm(*RecordGrid());
}

#include "moc_frmFieldName.cpp"

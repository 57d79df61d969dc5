#include "frmEmployee.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "EmployeeTree.h"
#include "Helper.h"
#include "KeyTree.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

bill::Plan EmployeePlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmEmployee");
    plan.title = QStringLiteral("员工资料");
    plan.model = QStringLiteral("Employee");
    plan.prefix = QStringLiteral("E");
    plan.keyField = QStringLiteral("empl_no");
    const auto combo = [](const char* code, const char* name) {
        return bill::Field{FieldKind::Combo, QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(code)};
    };
    const auto text = [](const char* field) { return bill::Field{FieldKind::Text, QString::fromLatin1(field)}; };
    plan.header = {text("password"),
                   text("empl_name"),
                   text("telephone"),
                   text("id"),
                   text("remark"),
                   combo("dept_level1", "dept_level1_name"),
                   combo("dept_level", "dept_level_name"),
                   combo("dept_no", "dept_name"),
                   combo("role_no", "role_name")};
    return plan;
}

// The combos in the order of the plan.
enum ComboOf
{
    ComboGroup = 0,
    ComboLevel = 1,
    ComboDept = 2,
    ComboRole = 3,
};

void presetCombo(tav::BoundCombo* combo, const QTreeWidgetItem* node)
{
    if (!combo || !node)
        return;
    SharedHelper().SetComboText(combo, employeetree::NodeKey(node));
    if (combo->text().isEmpty())
        combo->setText(node->text(0));
}

} // namespace

frmEmployee::frmEmployee(QWidget* parent) : BillWindow(EmployeePlan(), parent)
{
    // The record's controls keep the numbers they have always had: the password is txtData(1), the
    // identity number txtData(5), the remark txtData(10); the group is tcbData(1), the level tcbData(0)
    // and the role tcbData(4).
    Text(4)->setIndex(5);
    Text(5)->setIndex(10);
    Combo(ComboGroup)->setIndex(1);
    Combo(ComboLevel)->setIndex(0);
    Combo(ComboRole)->setIndex(4);
    Text(1)->setEchoMode(QLineEdit::Password);
    HeaderFrame()->setProperty("caption", QStringLiteral("empl_info"));

    // the tree stands beside the record
    tvMain_ = tav::NewKeyTreeView(this, 240);
    auto* row = new QHBoxLayout;
    const int at = Body()->indexOf(HeaderFrame());
    Body()->removeWidget(HeaderFrame());
    row->addWidget(tvMain_, 1);
    row->addWidget(HeaderFrame(), 2, Qt::AlignTop);
    Body()->insertLayout(at, row);

    Load();
    LoadTree();
    connect(tvMain_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClick(node); });
    // A group chosen anew takes away the level and department of the old one; a level, the department.
    connect(Combo(ComboGroup), &tav::BoundCombo::rowChosen, this, [this] {
        if (Handler().isView())
            return;
        SharedHelper().ClearTDBCombo(Combo(ComboLevel), true);
        SharedHelper().ClearTDBCombo(Combo(ComboDept), true);
    });
    connect(Combo(ComboLevel), &tav::BoundCombo::rowChosen, this, [this] {
        if (!Handler().isView())
            SharedHelper().ClearTDBCombo(Combo(ComboDept), true);
    });
    connect(Combo(ComboDept), &tav::BoundCombo::rowChosen, this, [this] { FollowDepartment(); });
    // The tree follows the record shown, however it came (转到, the arrows, the search): its node is
    // the highlighted one, not the department clicked before.
    connect(KeyControl(), &QLineEdit::textChanged, this, [this](const QString& no) { ShowRecordInTree(no.trimmed()); });
    SyncTree();
    // 修改 stays offered on a checked record, where it says what comes first (see OnEdit); the framework
    // greys it out whenever it sets the buttons, so it is offered again once they are set.
    if (QAbstractButton* edit = Button("cmdedit"))
        edit->installEventFilter(this);
}

frmEmployee::~frmEmployee() = default;

bool frmEmployee::RecordChecked() const
{
    const auto* box = dynamic_cast<const tav::BoundCheck*>(tav::findControl(const_cast<frmEmployee*>(this), QStringLiteral("Chkok")));
    return box && box->value() != 0;
}

bool frmEmployee::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && watched == Button("cmdedit") && !offerPending_) {
        offerPending_ = true;
        QTimer::singleShot(0, this, [this] {
            offerPending_ = false;
            OfferEditOfCheckedRecord();
        });
    }
    return BillWindow::eventFilter(watched, event);
}

void frmEmployee::OfferEditOfCheckedRecord()
{
    QAbstractButton* edit = Button("cmdedit");
    if (edit && !edit->isEnabled() && Handler().isView() && !tav::tagOf(this).isEmpty() && RecordChecked()
        && Handler().GetRight(QStringLiteral("allow_edit")))
        edit->setEnabled(true);
}

void frmEmployee::LoadTree()
{
    employeetree::Build(tvMain_, employeetree::ReadServerRows().value_or(employeetree::Rows{}));
}

void frmEmployee::ComboFocused(tav::BoundCombo* combo)
{
    Helper& helper = SharedHelper();
    if (combo == Combo(ComboLevel))
        helper.GetDeptLevel(combo, Combo(ComboGroup)->tag().trimmed());
    else if (combo == Combo(ComboDept))
        helper.GetDept(combo, Combo(ComboGroup)->tag().trimmed(), Combo(ComboLevel)->tag().trimmed(), QString());
}

void frmEmployee::ComboLeft(tav::BoundCombo* combo)
{
    if (combo == Combo(ComboDept))
        FollowDepartment();
}

void frmEmployee::FollowDepartment()
{
    const QString dept = Combo(ComboDept)->tag().trimmed();
    const QTreeWidgetItem* node = dept.isEmpty() || Handler().isView() ? nullptr : employeetree::FindNode(tvMain_, dept);
    if (!node || employeetree::NodeTag(node) != employeetree::TagDept)
        return;
    presetCombo(Combo(ComboLevel), node->parent());
    presetCombo(Combo(ComboGroup), node->parent() ? node->parent()->parent() : nullptr);
}

void frmEmployee::NodeClick(QTreeWidgetItem* node)
{
    if (!node || !Handler().isView())
        return;
    for (const char* name : {"cmdedit", "cmddele"}) {
        if (QAbstractButton* b = Button(name))
            b->setToolTip(b->text() + node->text(0));
    }
    if (employeetree::NodeTag(node) == employeetree::TagEmployee)
        Handler().MoveBillByNo(employeetree::NodeKey(node).mid(1));
}

QString frmEmployee::DeptKeyOfChoice() const
{
    // the department chosen, or the one of the employee shown (the tree follows the record shown)
    for (const QTreeWidgetItem* node = tvMain_->currentItem(); node; node = node->parent())
        if (employeetree::NodeTag(node) == employeetree::TagDept)
            return employeetree::NodeKey(node);
    return Combo(ComboDept)->tag().trimmed();
}

void frmEmployee::SetDeptDefault()
{
    if (!tvMain_->currentItem())
        return;
    const QString key = DeptKeyOfChoice();
    const QTreeWidgetItem* node = key.isEmpty() ? nullptr : employeetree::FindNode(tvMain_, key);
    if (!node)
        return;
    presetCombo(Combo(ComboDept), node);
    presetCombo(Combo(ComboLevel), node->parent());
    presetCombo(Combo(ComboGroup), node->parent() ? node->parent()->parent() : nullptr);
}

void frmEmployee::AfterNew()
{
    // the framework's reset has settled before the presets go over it
    QCoreApplication::processEvents();
    // Nothing is chosen for him but what the tree chose (a department with its level and group): the
    // first group and level of their lists would limit the departments offered to the head office's.
    for (const ComboOf c : {ComboGroup, ComboLevel, ComboDept})
        LeaveUnchosen(Combo(c));
    SetDeptDefault();
    // A role is a grant of rights: nobody gets one (the first of the list is the administrators') without
    // choosing it, and the save asks for it.
    LeaveUnchosen(Combo(ComboRole));
    SyncTree();
}

void frmEmployee::OnEdit()
{
    // A checked record is changed (a new password included) only after its check is withdrawn: the user is
    // told so, and offered the uncheck when he may do it.
    if (Handler().isView() && RecordChecked()) {
        const QString key = KeyControl() ? KeyControl()->text().trimmed() : QString();
        if (!Handler().GetRight(QStringLiteral("allow_uncheck"))) {
            SharedHelper().ShowErrorMessage(QStringLiteral("employee.edit.checked"), {key});
            return;
        }
        if (!SharedHelper().ShowYesNoMessageByID(QStringLiteral("employee.edit.uncheckFirst"), {key}))
            return;
        // his yes answers the uncheck too: one question
        Handler().CheckBill(0, true);
        if (RecordChecked())
            return;   // not withdrawn: the uncheck said why
    }
    BillWindow::OnEdit();
    SyncTree();
}

bool frmEmployee::OnSave()
{
    const bool saved = BillWindow::OnSave();
    if (saved)
        RefreshTree(Combo(ComboDept)->tag().trimmed().isEmpty() ? DeptKeyOfChoice() : Combo(ComboDept)->tag().trimmed());
    SyncTree();
    return saved;
}

void frmEmployee::OnCancel()
{
    BillWindow::OnCancel();
    SyncTree();
}

void frmEmployee::OnDelete()
{
    // The department is known before the record leaves the screen; a delete that went through shows no
    // error for a tree that has nothing left to open.
    const QString dept = tvMain_->currentItem() ? DeptKeyOfChoice() : QString();
    QString billNo = QStringLiteral("-1");
    if (Handler().DeleteBill(billNo))
        RefreshTree(dept);
    SyncTree();
}

void frmEmployee::RefreshTree(const QString& deptKey)
{
    LoadTree();
    QTreeWidgetItem* node = deptKey.isEmpty() ? nullptr : employeetree::FindNode(tvMain_, deptKey);
    if (!node)
        return;
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    tvMain_->setCurrentItem(node);
    tvMain_->scrollToItem(node);
    NodeClick(node);
}

void frmEmployee::ShowRecordInTree(const QString& emplNo)
{
    QTreeWidgetItem* node = emplNo.isEmpty() ? nullptr : employeetree::FindNode(tvMain_, QStringLiteral("E") + emplNo);
    if (!node || tvMain_->currentItem() == node)
        return;
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    tvMain_->setCurrentItem(node);
    tvMain_->scrollToItem(node);
}

void frmEmployee::SyncTree()
{
    tvMain_->setEnabled(Handler().isView());
}

#include "moc_frmEmployee.cpp"

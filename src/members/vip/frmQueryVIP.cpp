#include "frmQueryVIP.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundLabel.h"
#include "BoundText.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "FieldFlowLayout.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridCells.h"
#include "GridHelper.h"
#include "Helper.h"
#include "HelperWindow.h"
#include "OperatorNo.h"
#include "frmGridListSet.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMetaClassInfo>
#include <QVBoxLayout>

namespace {

const QString PickerConditions = QStringLiteral("frameMain");

// The result columns in design order; the hand-back reads vip_no and vip_name. Beside the name, the
// state of a card a sale cannot take today (unchecked, expired, not yet valid), empty for the others.
const char* const PickerColumns[] = {
    "vip_no",     "vip_alias_no",    "old_vip_no", "vip_name",     "card_state",   "birthday",     "begin_date",   "end_date",
    "vip_prop",   "vip_prop_name",   "vip_prop1",  "vip_prop1_name", "vip_level_no", "vip_level_name", "skin",
    "stature",    "figure",          "dress",      "hobby",        "taboo",        "character",    "consumption_idea",
    "objectives", "in_reason",       "dept_no",    "dept_name",    "referrer_man", "sex_no",       "sex_name",
    "zone",       "city",            "address",    "mobile_phone", "telephone",    "fax",          "e_mail",
    "msn",        "bank_account",    "remark",     "avail_point"};

} // namespace

frmQueryVIP::frmQueryVIP(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmQueryVIP"));
    setWindowTitle(QStringLiteral("会员查询"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    BuildLayout();
    Form_Load();
}

frmQueryVIP::~frmQueryVIP() = default;

void frmQueryVIP::BuildLayout()
{
    auto* outer = new QVBoxLayout(this);
    auto* frame = new tav::BoundContainer(this);
    frame->setObjectName(QStringLiteral("frameMain"));
    // the conditions are typed in any mode: the window formatting must leave this frame enabled
    frame->setTag(QStringLiteral("Frame"));
    frame->setCaption(QStringLiteral("VIPInformation"));
    // The picker never leaves VIEW: a frame the framework closes in VIEW would shut every condition.
    tav::setTagOf(frame, QStringLiteral("Frame"));
    auto* flow = new tav::FieldFlowLayout(frame);
    // control index, data field (= query parameter), caption word
    const std::tuple<int, const char*, const char*> texts[] = {
        {0, "vip_no", "vip_no"},         {1, "vip_alias_no", "vip_alias_no"}, {2, "vip_name", "vip_name"},
        {3, "telephone", "telephone"},   {4, "mobile_phone", "mobile_phone"}, {5, "vip_inf", "query_all"}};
    for (const auto& [index, field, caption] : texts) {
        auto* t = tav::createEntry<tav::BoundText>(frame, "txtData", index, QString::fromLatin1(field));
        texts_ << t;
        flow->addPair(new tav::BoundLabel(QString::fromLatin1(caption), frame), t);
    }
    const std::tuple<int, const char*, const char*, const char*> combos[] = {
        {0, "vip_level_no", "vip_level_name", "vip_level_name"},
        {1, "dept_no", "dept_name", "dept_no"},
        {2, "vip_prop", "vip_prop_name", "vip_prop"},
        {3, "vip_prop1", "vip_prop1_name", "vip_prop1"}};
    for (const auto& [index, field, list, caption] : combos) {
        auto* c = tav::createEntry<tav::BoundCombo>(frame, "tcbData", index, QString::fromLatin1(field));
        c->setLayoutName(QString::fromLatin1(list));
        combos_ << c;
        flow->addPair(new tav::BoundLabel(QString::fromLatin1(caption), frame), c);
    }
    outer->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    auto* query = tav::BoundButton::create(this, "cmdOK", QStringLiteral("Query"));
    auto* clear = tav::BoundButton::create(this, "cmdClear", QStringLiteral("Clear"));
    auto* config = tav::BoundButton::create(this, "cmdConfigGrid", QStringLiteral("列设置"));
    auto* exit = tav::BoundButton::create(this, "cmdExit", QStringLiteral("退出"));
    buttons->addStretch();
    for (QWidget* b : {static_cast<QWidget*>(query), static_cast<QWidget*>(clear), static_cast<QWidget*>(config),
                       static_cast<QWidget*>(exit)})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    listGrid_ = new tav::Grid(this);
    listGrid_->setObjectName(QStringLiteral("listGrid"));
    listGrid_->setToolTip(QStringLiteral("双击选中行"));
    for (const char* f : PickerColumns)
        listGrid_->addColumn(QString::fromLatin1(f));
    listGrid_->column(QStringLiteral("avail_point"))->setNumeric(true);
    outer->addWidget(listGrid_, 1);

    connect(query, &QAbstractButton::clicked, this, [this] { Query(); });
    connect(clear, &QAbstractButton::clicked, this, [this] { Clear(); });
    connect(exit, &QAbstractButton::clicked, this, &QWidget::close);
    connect(config, &QAbstractButton::clicked, this, [this] {
        frmGridListSet dialog(this);
        dialog.ShowForm(*listGrid_);
    });
    connect(listGrid_, &tav::Grid::cellDoubleClicked, this, [this](int row, int) { HandOver(row); });
    // Enter in a text condition moves on and then runs the query, when the condition holds text (the
    // free search text always); in an empty one, and in the drop-downs, it only moves on.
    for (tav::BoundText* t : texts_) {
        t->setEnterMovesOn(false);
        t->installEventFilter(this);
    }
    resize(900, 560);
}

void frmQueryVIP::Form_Load()
{
    SharedFormHelper().FormatForm(this, false);
    SharedFormHelper().QueryDropDownDataToForm(this);
    listGrid_->setAllowUpdate(false);
    SharedGridHelper().ClearGrid(*listGrid_);
    FillDeptByScope();
}

// The picker is no module with rights of its own: the departments it offers are those of the shared
// look-ups, which is also the scope the server keeps to; the user's own department is chosen. As in
// every department box, only a user limited to his own department (right level 4) cannot change it.
void frmQueryVIP::FillDeptByScope()
{
    Helper& h = SharedHelper();
    tav::BoundCombo* dept = combos_[1];
    const QString scope = QStringLiteral("sysShared");
    const tav::RecordSetPtr depts = h.ExecuteQueryWithParamArray(
        QStringLiteral("sp_query_ini"), {QStringLiteral("data_field"), QStringLiteral("dept_no"),
                                         QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"), scope});
    const tav::RecordSetPtr rights = h.ExecuteQueryWithParamArray(
        QStringLiteral("sp_query_right"), {QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"), scope});
    tav::Err::clear();
    h.SetDataSource(dept, depts);
    const int level = rights && !rights->isEmpty() ? rights->value(0, QStringLiteral("right_level")).toInt() : 4;
    dept->setEnabled(depts && !depts->isEmpty() && level >= 1 && level <= 3);
    h.SetComboText(dept, h.GetDeptNo());
    tav::Err::clear();
}

tav::BoundText* frmQueryVIP::Text(int index) const
{
    return texts_.value(index);
}

tav::BoundCombo* frmQueryVIP::Combo(int index) const
{
    return combos_.value(index);
}

void frmQueryVIP::ShowForm(QWidget* frm)
{
    caller_ = frm;
    // over the bill it serves, the keyboard in the card number
    tav::showHelperWindow(this, frm, texts_[0]);
}

void frmQueryVIP::ShowForm(QWidget* frm, const QString& vipNo)
{
    const QString card = vipNo.trimmed();
    if (!card.isEmpty())
        texts_[0]->setText(card);
    ShowForm(frm);
    if (!card.isEmpty())
        Query();
}

void frmQueryVIP::Query()
{
    // a failed query keeps the list it had, and says why
    const tav::RecordSetPtr rs =
        SharedHelper().QueryWithFormShown(QStringLiteral("sp_vip_query"), this, PickerConditions);
    if (!rs)
        return;
    if (rs->count() == 0) {
        // looked for by a card alone among the user's shops (as a bill hands its card over): the card
        // is what was not found
        const QString card = texts_.value(0) ? texts_[0]->text().trimmed() : QString();
        bool cardAlone = !card.isEmpty();
        for (int i = 1; i < texts_.size() && cardAlone; ++i)
            cardAlone = !texts_[i] || texts_[i]->text().trimmed().isEmpty();
        for (int i = 0; i < combos_.size() && cardAlone; ++i)
            cardAlone = !combos_[i] || combos_[i]->dataField() == u"dept_no" ||
                        combos_[i]->text().trimmed().isEmpty();
        if (cardAlone)
            SharedHelper().ShowMessage(QStringLiteral("member.card.notFound"), {card});
        else
            SharedHelper().ShowMessage(QStringLiteral("main.goods.noVIP"));
    }
    SharedGridHelper().FillRsToGridNoSplash(*listGrid_, rs);
}

void frmQueryVIP::Clear()
{
    // The department goes too: the server still answers only members of the user's departments.
    SharedFormHelper().ClearControlsOnContainer(this, PickerConditions);
}

void frmQueryVIP::HandOver(int row)
{
    if (!caller_ || row < 0 || row >= listGrid_->rowCount())
        return;
    const QString vipNo = tav::cellText(*listGrid_, row, u"vip_no");
    if (vipNo.isEmpty())
        return;
    QPointer<QWidget> caller = caller_;
    QMetaObject::invokeMethod(caller.data(), "SetVIP", Qt::DirectConnection, Q_ARG(QString, vipNo),
                              Q_ARG(QString, tav::cellText(*listGrid_, row, u"vip_name")));
    // the member is chosen: the picker gives way to the bill, unless its caller gathers members
    const QMetaObject* meta = caller ? caller->metaObject() : nullptr;
    const int info = meta ? meta->indexOfClassInfo("MemberPicker") : -1;
    if (info < 0 || qstrcmp(meta->classInfo(info).value(), "collects") != 0)
        close();
}

bool frmQueryVIP::eventFilter(QObject* watched, QEvent* event)
{
    auto* text = qobject_cast<tav::BoundText*>(watched);
    if (text && texts_.contains(text) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const bool search = text == texts_.value(5) || !text->text().trimmed().isEmpty();
            focusNextChild();
            if (search)
                Query();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmQueryVIP::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the picker, as its exit button does (a list or cell left open takes its Esc first)
    if (event->key() == Qt::Key_Escape && tav::heldModifiers(event) == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmQueryVIP::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    QWidget::changeEvent(event);
}

#include "moc_frmQueryVIP.cpp"

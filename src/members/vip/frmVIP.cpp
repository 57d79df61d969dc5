#include "frmVIP.h"

#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "FieldFlowLayout.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridHelper.h"
#include "Helper.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>

namespace {

using bill::FieldKind;

// One header field of the card: its frame (0 cardInfo, 1 personalInfo, 2 Feature) and its control.
struct CardField
{
    int frame;
    FieldKind kind;
    int index; // its txtData / tcbData / dateData number
    const char* field;
    const char* list = nullptr;
};

// In the order of the frames; the control numbers are those the card's controls have always had.
const CardField CardFields[] = {
    {0, FieldKind::Text, 1, "vip_alias_no"},
    {0, FieldKind::Text, 12, "old_vip_no"},
    {0, FieldKind::Text, 2, "vip_name"},
    {0, FieldKind::Text, 4, "referrer_man"},
    {0, FieldKind::Combo, 0, "vip_level_no", "vip_level_name"},
    {0, FieldKind::Combo, 1, "dept_no", "dept_name"},
    {0, FieldKind::Combo, 2, "vip_prop", "vip_prop_name"},
    {0, FieldKind::Combo, 3, "vip_prop1", "vip_prop1_name"},
    {0, FieldKind::Date, 0, "begin_date"},
    {0, FieldKind::Date, 1, "end_date"},
    {1, FieldKind::Date, 2, "birthday"},
    {1, FieldKind::Combo, 5, "sex_no", "sex_name"},
    {1, FieldKind::Text, 17, "mobile_phone"},
    {1, FieldKind::Text, 18, "telephone"},
    {1, FieldKind::Text, 19, "qq"},
    {1, FieldKind::Text, 20, "bank_account"},
    {1, FieldKind::Text, 21, "address"},
    {1, FieldKind::Text, 22, "msn"},
    {1, FieldKind::Text, 23, "e_mail"},
    {1, FieldKind::Text, 24, "fax"},
    {1, FieldKind::Text, 10, "remark"},
    {2, FieldKind::Text, 3, "dress"},
    {2, FieldKind::Text, 5, "figure"},
    {2, FieldKind::Text, 6, "stature"},
    {2, FieldKind::Text, 7, "skin"},
    {2, FieldKind::Text, 8, "taboo"},
    {2, FieldKind::Text, 9, "hobby"},
    {2, FieldKind::Text, 13, "consumption_idea"},
    {2, FieldKind::Text, 14, "character"},
    {2, FieldKind::Text, 15, "objectives"},
    {2, FieldKind::Text, 16, "in_reason"},
};

const char* const CardFrames[] = {"cardInfo", "personalInfo", "Feature"};

bill::Plan MemberCardPlan()
{
    bill::Plan plan;
    plan.formName = QStringLiteral("frmVIP");
    plan.title = QStringLiteral("会员卡");
    plan.model = QStringLiteral("VIP");
    plan.prefix = QStringLiteral("V");
    plan.keyField = QStringLiteral("vip_no");
    for (const CardField& f : CardFields)
        plan.header << bill::Field{f.kind, QString::fromLatin1(f.field),
                                   f.list ? QString::fromLatin1(f.list) : QString()};
    bill::GridPlan points;
    points.tableName = QStringLiteral("tbVIP_points");
    points.columns = [](tav::Grid& grid) {
        GridHelper::AddColumns(
            grid,
            {"seq_no", "points_type_no", "points_type_name", "avail_point", "current_point", "sum_point"},
            {"seq_no", "avail_point", "current_point", "sum_point"});
    };
    // the card's point balances, kept by the server: a card is saved without any
    points.billLines = false;
    plan.grids = {points};
    return plan;
}

} // namespace

frmVIP::frmVIP(QWidget* parent) : BillWindow(MemberCardPlan(), parent)
{
    BuildFrames();
    // The card has no row or column buttons: its one list is the server's and is only looked at.
    for (const char* name : {"cmdDelRow", "cmdConfigGrid"})
        if (QAbstractButton* b = Button(name))
            tav::setButtonShown(b, false);
    Load();
    listGrid()->setAllowUpdate(false);
}

frmVIP::~frmVIP() = default;

// The base lays every header field into one frame in plan order; the card spreads them over its three
// frames and gives each control the number it is known by.
void frmVIP::BuildFrames()
{
    tav::BoundContainer* header = HeaderFrame();
    QLayout* old = header->layout();
    QList<QPair<QWidget*, QWidget*>> pairs;
    for (int i = 0; i + 1 < old->count(); i += 2)
        pairs << qMakePair(old->itemAt(i)->widget(), old->itemAt(i + 1)->widget());
    delete old;

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    QList<tav::FieldFlowLayout*> flows;
    for (const char* caption : CardFrames) {
        auto* frame = new tav::BoundContainer(header);
        frame->setObjectName(QString::fromLatin1(caption));
        frame->setCaption(QString::fromLatin1(caption));
        flows << new tav::FieldFlowLayout(frame);
        frames_ << frame;
        row->addWidget(frame, 1);
    }

    int texts = 1, combos = 0, dates = 0;
    for (qsizetype i = 0; i < pairs.size() && i < qsizetype(std::size(CardFields)); ++i) {
        const CardField& f = CardFields[i];
        flows[f.frame]->addPair(pairs[i].first, pairs[i].second);
        switch (f.kind) {
        case FieldKind::Text:
            Text(texts++)->setIndex(f.index);
            break;
        case FieldKind::Combo:
            Combo(combos++)->setIndex(f.index);
            break;
        case FieldKind::Date:
            Date(dates++)->setIndex(f.index);
            break;
        case FieldKind::Number:
            break;
        }
    }
    tcbDept_ = Combo(1);
    dateBegin_ = Date(0);
    // A card without an end of validity never expires, and a member without a birthday has none: both
    // stay empty when left empty, never today.
    for (int i = 0; Date(i); ++i)
        if (Date(i)->dataField() == u"end_date" || Date(i)->dataField() == u"birthday")
            Date(i)->setKeepsEmpty(true);
}

void frmVIP::AfterNew()
{
    Helper& helper = SharedHelper();
    helper.SetComboText(tcbDept_, helper.GetDeptByEmpl(tcbDept_).trimmed());
    dateBegin_->setValue(QDateTime::currentDateTime());
    listGrid()->setAllowUpdate(false);
    // the member's sex is what the clerk asks him, never the first of the list
    for (tav::BoundCombo* combo : findChildren<tav::BoundCombo*>())
        if (combo->dataField() == u"sex_no")
            LeaveUnchosen(combo);
}

void frmVIP::AfterEdit()
{
    // Only the departments of the user's right are offered; the card's own stays shown (when it lies
    // outside them the server refuses the save).
    const QString dept = tcbDept_->tag();
    const QString shown = tcbDept_->text();
    SharedHelper().GetDeptByEmpl(tcbDept_);
    SharedHelper().SetComboText(tcbDept_, dept);
    if (tcbDept_->text().isEmpty())
        tcbDept_->setText(shown);
    listGrid()->setAllowUpdate(false);
}

#include "moc_frmVIP.cpp"

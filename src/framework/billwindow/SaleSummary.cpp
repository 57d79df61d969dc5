#include "SaleSummary.h"

#include "BillWindow.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "Decimal.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MemberCard.h"

#include <QAbstractButton>
#include <QPointer>

namespace salesummary {

QList<bill::Field> HeaderFields()
{
    using bill::FieldKind;
    return {{FieldKind::Date, QStringLiteral("bill_date")},
            {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
            // card number, name, remark on the screen and for Tab; the controls keep their numbers
            {FieldKind::Text, QStringLiteral("vip_no"), {}, {}, 5},
            {FieldKind::Text, QStringLiteral("vip_name"), {}, {}, 2},
            {FieldKind::Text, QStringLiteral("remark"), {}, {}, 1},
            {FieldKind::Number, QStringLiteral("sum_qty")},
            {FieldKind::Number, QStringLiteral("sum_wgt")},
            {FieldKind::Number, QStringLiteral("sum_discount_amt")},
            {FieldKind::Number, QStringLiteral("sum_sale_amt")},
            {FieldKind::Number, QStringLiteral("sum_amt")},
            {FieldKind::Number, QStringLiteral("sum_points")}};
}

Fields Bind(BillWindow& window)
{
    Fields f;
    f.remark = window.Text(1);
    f.vipName = window.Text(2);
    f.vipNo = window.Text(3); // txtData(5)
    for (int i = 0; i < 6; ++i)
        f.totals << window.Number(i);
    // a name belongs to the card it was found for; a card taken hands the keyboard to where the sale's
    // next piece is taken (the scan box, or the code cell of the next line)
    membercard::Attach(
        f.vipNo, f.vipName, [f](const membercard::Member& m) { SetMember(f, m.vipNo, m.vipName); },
        [name = f.vipName] { name->clear(); },
        [w = QPointer<BillWindow>(&window)] { return w ? w->CodeEntry() : nullptr; });
    // What the window computes takes no typing in any mode: the member's name comes with his card, the
    // totals from the lines (a figure typed there would stand beside the lines' until the save).
    BillWindow::ShowsComputed(f.vipName);
    for (tav::BoundNumber* total : f.totals)
        BillWindow::ShowsComputed(total);
    return f;
}

bool SellsNothing(const tav::Grid& lines, int row)
{
    const tav::GridModel& m = *lines.model();
    for (const char* field : {"qty", "wgt"}) {
        const int c = lines.columnIndex(QString::fromLatin1(field));
        if (c >= 0 && !m.number(row, c).value_or(tav::Decimal(0)).isZero())
            return false;
    }
    return true;
}

bool ConfirmSalesmen(const tav::Grid& lines, const QString& lineKey, const tav::Grid& salesmen)
{
    const auto filled = [](const tav::Grid& grid, const QString& key) {
        const int c = grid.columnIndex(key);
        const tav::GridModel& m = *grid.model();
        for (int r = 0; c >= 0 && r < m.rowCount(); ++r)
            if (!m.text(r, c).trimmed().isEmpty())
                return true;
        return false;
    };
    if (!filled(lines, lineKey) || filled(salesmen, QStringLiteral("empl_no")))
        return true;
    return SharedHelper().ShowYesNoMessageByID(QStringLiteral("goodsSale.saleMan.none"));
}

void SetEditable(BillWindow& window, const Fields& fields, bool on)
{
    if (auto* sure = window.Button("cmdsure"))
        sure->setEnabled(on);
    for (tav::BoundNumber* n : fields.totals)
        n->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(fields.vipNo), static_cast<QWidget*>(fields.vipName),
                       static_cast<QWidget*>(fields.remark)})
        w->setEnabled(on);
}

void SetMember(const Fields& fields, const QString& vipNo, const QString& vipName)
{
    fields.vipNo->setText(vipNo);
    fields.vipName->setText(vipName);
}

bool TakeMember(const Fields& fields, const QString& vipNo, const QString& vipName)
{
    if (!vipNo.trimmed().isEmpty() && !membercard::Usable(vipNo))
        return false;
    SetMember(fields, vipNo, vipName);
    return true;
}

void ShowTotals(const Fields& fields, const QList<tav::Decimal>& values)
{
    for (int i = 0; i < fields.totals.size() && i < values.size(); ++i)
        fields.totals[i]->setValue(values[i]);
}

} // namespace salesummary

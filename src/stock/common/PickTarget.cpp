/*
 * Lets a picker write into a grid it does not own. The constructor notes the grid, its window and,
 * if a bill is being edited, the number of that edit session, which Accepts later compares with
 * the current one. Append does not ask again, so the order is Accepts, Append, then CallBack with
 * the row Append gave. The PickRows functions work on the rows themselves and compare codes
 * through CodeKey, as Codes does.
 */
#include "PickTarget.h"

#include "BillWindow.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "LookupGrids.h"

#include <QMetaMethod>

namespace {

// Starts with the widget itself and climbs through its parents, so the nearest bill window wins;
// null when there is none.
BillWindow* billWindowOf(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* bill = qobject_cast<BillWindow*>(w))
            return bill;
    return nullptr;
}

} // namespace

PickTarget::PickTarget(tav::Grid* grid) : grid_(grid)
{
    if (!grid)
        return;
    bill_ = billWindowOf(grid);
    window_ = bill_ ? static_cast<QWidget*>(bill_.data()) : grid->window();
    // In VIEW there is no entry to hold on to, so bound_ stays false and Accepts takes the session
    // number later.
    if (bill_ && !bill_->Handler().isView()) {
        session_ = bill_->Handler().EditSession();
        bound_ = true;
    }
}

tav::Grid* PickTarget::grid() const
{
    return grid_.data();
}

QWidget* PickTarget::window() const
{
    return window_.data();
}

bool PickTarget::Accepts()
{
    if (!grid_)
        return false;
    // Without a bill window this alone decides.
    bool takes = grid_->allowUpdate();
    if (takes && bill_) {
        const formHandler& h = bill_->Handler();
        if (h.isView())
            takes = false;
        else if (!bound_) {
            // Opened in VIEW and first asked in session 7, the picker keeps 7 and accepts; asked
            // again in session 8, it refuses.
            session_ = h.EditSession();
            bound_ = true;
        } else {
            takes = session_ == h.EditSession();
        }
    }
    if (!takes)
        SharedHelper().ShowMessage(QStringLiteral("main.searchSerNo.message"));
    return takes;
}

int PickTarget::Append(const tav::RecordSetPtr& rows, const QString& keyColumn)
{
    if (!grid_ || !rows || rows->isEmpty())
        return -1;
    const int last = LookupGrids::appendRecords(grid_, rows, keyColumn);
    // Counts back from the last row written: 3 rows ending at row 6 began at 6 - 3 + 1 = 4.
    return last - rows->count() + 1;
}

void PickTarget::CallBack(int row, int count) const
{
    QWidget* w = window_.data();
    // The signature above is in Qt's normalised form, with no blank after the comma, or it would
    // not be found.
    if (w && w->metaObject()->indexOfMethod("InputSerNoCallBack(int,int)") >= 0)
        QMetaObject::invokeMethod(w, "InputSerNoCallBack", Qt::DirectConnection, Q_ARG(int, row), Q_ARG(int, count));
}

void PickTarget::CallBackOnClose() const
{
    QWidget* w = window_.data();
    if (w && w->metaObject()->indexOfMethod("InputSerNoCallBack()") >= 0)
        QMetaObject::invokeMethod(w, "InputSerNoCallBack", Qt::DirectConnection);
}

QSet<QString> PickTarget::Codes(const QString& column) const
{
    QSet<QString> codes;
    if (!grid_)
        return codes;
    const int c = LookupGrids::columnOf(grid_, column);
    if (c < 0)
        return codes;
    const tav::GridModel& m = *grid_->model();
    // Blank cells are left out, and " ab1" and "AB1" give one entry.
    for (int r = 0; r < m.rowCount(); ++r)
        if (const QString key = PickRows::CodeKey(m.text(r, c)); !key.isEmpty())
            codes.insert(key);
    return codes;
}

namespace PickRows {

QString CodeKey(const QVariant& value)
{
    return value.toString().trimmed().toCaseFolded();
}

tav::RecordSetPtr WithCode(const tav::RecordSetPtr& rows, const QString& field, const QString& code)
{
    if (!rows)
        return nullptr;
    const int c = rows->fieldIndex(field);
    const QString key = CodeKey(code);
    // An unknown field matches no row, so the result is an empty set and not null.
    return rows->filtered([c, &key](const tav::RecordSet& rs, int r) { return c >= 0 && CodeKey(rs.value(r, c)) == key; });
}

tav::RecordSetPtr Without(const tav::RecordSetPtr& rows, const QString& field, const QSet<QString>& codes)
{
    if (!rows)
        return nullptr;
    const int c = rows->fieldIndex(field);
    // An unknown field excludes nothing here, the opposite of WithCode. The codes must already be
    // in CodeKey form, as Codes returns them.
    if (c < 0 || codes.isEmpty())
        return rows->clone();
    return rows->filtered([c, &codes](const tav::RecordSet& rs, int r) { return !codes.contains(CodeKey(rs.value(r, c))); });
}

tav::RecordSetPtr AsMaterial(const tav::RecordSetPtr& rows, const QString& materialType)
{
    if (!rows)
        return nullptr;
    tav::RecordSetPtr copy = rows->clone();
    const std::pair<QString, QString> names[] = {{materialType + QStringLiteral("_no"), QStringLiteral("ser_no")},
                                                 {materialType + QStringLiteral("_name"), QStringLiteral("goods_name")}};
    for (const auto& [target, source] : names) {
        if (!copy->hasField(target))
            copy->appendField({target, tav::FieldType::Text});
        // Looked up after appendField, so that an added column is found. If the source column is
        // missing, s is negative, the loop does not run and the target keeps what it has.
        const int t = copy->fieldIndex(target);
        const int s = copy->fieldIndex(source);
        for (int r = 0; s >= 0 && r < copy->count(); ++r)
            if (copy->value(r, t).toString().trimmed().isEmpty())
                copy->setValue(r, t, copy->value(r, s));
    }
    copy->moveFirst();
    return copy;
}

} // namespace PickRows

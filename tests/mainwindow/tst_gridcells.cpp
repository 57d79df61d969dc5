// The grids of the demo shop as a user reads them, window by window: flags shown as ticks, code and
// name columns under captions of their own, drop-down lists headed in Chinese, whole serial numbers in
// every field and column that holds one, and footers that count lines and follow what is typed. Each
// row of the table opens its window as the administrator does and names what he would find wrong.
#include "BillWindow.h"
#include "BoundCombo.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridCells.h"
#include "GridModel.h"
#include "MessageSeam.h"
#include "RegisterWindows.h"
#include "SerialField.h"
#include "TestDb.h"
#include "UserInput.h"
#include "WindowWalk.h"
#include "frmGoodsCheckStockDiff.h"
#include "frmMDImain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <tuple>

namespace {

// The longest serial the numbering makes: the date, the metal code and an eleven-digit number.
const QString LongestSerialText = QStringLiteral("2612AU75000000001");

// Measured in the widget's own font, so the same serial may need more pixels in a scan box than in
// a grid. The result is the bare text width with no margin: a grid column is compared with it as
// it is, while the box checks add 4 px.
int serialWidthIn(const QWidget* w)
{
    return w->fontMetrics().horizontalAdvance(LongestSerialText);
}

// What a user finds wrong with the grids of a window: a flag column shown as numbers, a code and a
// name column under one caption, a serial column too narrow for a whole serial.
QStringList gridCellFaults(QWidget* window, const QStringList& flags = {})
{
    // The window is dereferenced at once, so it must not be null. The search goes down through
    // nested widgets and takes hidden grids as well as shown ones, and it gathers all faults
    // instead of stopping at the first.
    QStringList out;
    for (tav::Grid* g : window->findChildren<tav::Grid*>()) {
        for (int c = 0; c < g->columnCount(); ++c) {
            const tav::GridColumn* col = g->column(c);
            const QString field = col->dataField();
            // Tested before the visibility check below, so a flag column that is hidden still has
            // to be a tick column. A name in flags that no grid has as a column adds no fault
            // here.
            if (flags.contains(field) && col->editor() != tav::GridEditor::CheckBox)
                out << QStringLiteral("%1.%2 is no tick").arg(g->objectName(), field);
            if (!g->isColumnVisible(c))
                continue;
            // A column exactly as wide as the serial passes. Hidden columns were left out above,
            // since their width says nothing about what a user can read.
            if (tav::holdsSerial(field) && g->columnWidth(c) < serialWidthIn(g))
                out << QStringLiteral("%1.%2 %3 px for a serial of %4 px")
                           .arg(g->objectName(), field).arg(g->columnWidth(c)).arg(serialWidthIn(g));
            if (!field.endsWith(QLatin1String("_name")))
                continue;
            // The 5 is the length of "_name". For dept_name the stem is dept, so the caption is
            // compared with those of the columns dept_no and dept, where the grid has them and
            // shows them.
            const QString stem = field.left(field.size() - 5);
            for (const QString& code : {stem + QStringLiteral("_no"), stem}) {
                const int k = g->columnIndex(code);
                if (k >= 0 && g->isColumnVisible(k) && g->column(k)->caption() == col->caption())
                    out << QStringLiteral("%1: %2 and %3 both \"%4\"").arg(g->objectName(), code, field, col->caption());
            }
        }
    }
    return out;
}

// Returns a list of no entry or one, so that callers can append it to their faults with <<. A
// missing column counts as a fault, which means a call with an empty expected text also proves
// that the column exists.
QStringList gridFooterFault(tav::Grid* g, const QString& field, const QString& expected)
{
    const tav::GridColumn* col = g->column(field);
    if (!col)
        return {QStringLiteral("%1 has no %2").arg(g->objectName(), field)};
    // The comparison is exact, with no trimming. A QString() passed as expected equals an empty
    // footer, because Qt treats null and empty strings as equal; callers use that to demand that
    // nothing is summed.
    if (col->footerText() != expected)
        return {QStringLiteral("%1.%2 footer \"%3\", not \"%4\"").arg(g->objectName(), field, col->footerText(), expected)};
    return {};
}

// What a user finds wrong with the footers of a window's shown grids: a line count anywhere but under
// the first visible column, or twice; a figure under a column whose total means nothing (a code, a line
// number, a price per unit, a rate or discount, a bound, a running balance), whatever the lines hold.
QStringList footerFaults(QWidget* window)
{
    QStringList out;
    for (tav::Grid* g : window->findChildren<tav::Grid*>()) {
        // isVisibleTo asks whether the grid would show if the window itself were shown, so a grid
        // on a hidden page is skipped, while a window that is merely not on screen is still
        // examined.
        if (!g->isVisibleTo(window) || !g->isFooterVisible())
            continue;
        QApplication::processEvents(); // footers follow the rows once the code that changed them is done
        // The first column is the one with the lowest display order, not the lowest index. If
        // column 0 has order 2 and column 3 has order 0, first becomes 3. With no visible column
        // it stays -1, and the loop below then skips all columns.
        int first = -1;
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->isColumnVisible(c) && (first < 0 || g->columnOrder(c) < g->columnOrder(first)))
                first = c;
        for (int c = 0; c < g->columnCount(); ++c) {
            const tav::GridColumn* col = g->column(c);
            const QString field = col->dataField().toLower();
            const QString footer = col->footerText().trimmed();
            // The first visible column is exempt because the line count belongs there, and a
            // footer marked as fixed is exempt wherever it stands. What remains is text shown
            // under some later column.
            if (c == first || footer.isEmpty() || !g->isColumnVisible(c) || col->isFooterFixed())
                continue;
            const QString kind = col->formatKind().toLower();
            // A column is judged by its field name or by its format kind, both in lower case. A
            // price such as sale_prc has no telling suffix in this list, so it is recognised by a
            // kind like prc.
            const bool meaningless = field == u"seq" || field.endsWith(u"seq_no") || field.endsWith(u"_no")
                                     || field.endsWith(u"_id") || field == u"line_no" || kind == u"prc"
                                     || kind == u"rate" || kind == u"bound" || kind == u"num" || kind == u"bal";
            // A text ending in 行 is a line count, for example "2行". Here it stands outside the
            // first column, so it is wrong even under a column whose total would make sense.
            if (footer.endsWith(u'行') || meaningless)
                out << QStringLiteral("%1.%2 (%3) footer \"%4\"").arg(g->objectName(), field, col->caption(), footer);
        }
    }
    return out;
}

// Uses isVisible, so the window must really be on screen when this is called; otherwise its boxes
// are passed over. A window without a shown txtInput gives no fault. If the serial measures 130
// px, a box of 133 px is reported and one of 134 px passes.
QStringList scanBoxWidthFault(QWidget* window)
{
    QStringList out;
    for (QLineEdit* box : window->findChildren<QLineEdit*>(QStringLiteral("txtInput")))
        if (box->isVisible() && box->width() < serialWidthIn(box) + 4)
            out << QStringLiteral("%1's scan box %2 px for a serial of %3 px")
                       .arg(window->objectName()).arg(box->width()).arg(serialWidthIn(box));
    return out;
}

} // namespace

// Runs a table of checks against one main window. The data function pairs a row name with an index
// into checks_, and the test function calls the member function found there, which opens its
// window, works it through the user helpers and returns its faults as text; an empty list passes.
// The rows share the main window and the dialog recorder, so a check closes its windows and clears
// the dialog actions it queued before the next one runs.
class TestGridCells : public QObject
{
    Q_OBJECT
    QString db;
    // Built once in initTestCase and used by all rows, so a window left open by one check is still
    // in the work area when the next check looks for its own.
    std::unique_ptr<frmMDImain> main;
    // Holds the answers to questions in replies and the code to run on dialogs in dialogActions.
    // Both have to be filled before the key press or click that brings up the message or dialog.
    std::unique_ptr<tav::ScopedRecordingDialogs> rec;

    // Gives the result as text whatever its SQL type, ready to be typed into a field or compared
    // with a footer. The values fill the placeholders in order, the first one $1.
    QString value(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    // Opens by form name and then looks the window up in the work area by the same name. The
    // lookup can give null, for instance when the form did not open, so callers that go through a
    // list of forms test for it.
    QWidget* open(const QString& form)
    {
        main->ShowModels(form);
        QApplication::processEvents();
        return windowwalk::mdiWindow(*main, form);
    }

    // Back to VIEW (a bill being entered is cancelled) and closed.
    void close(QWidget* w)
    {
        // Null is accepted, so a caller can close whatever open gave it without a test of its own.
        if (!w)
            return;
        // The cancel button goes by either spelling, depending on the window. A hidden or disabled
        // one is passed over, which leaves a window that is not in entry untouched, and the loop
        // ends after one click.
        for (const char* name : {"cmdcancel", "cmdCancel"}) {
            auto* cancel = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
            if (cancel && cancel->isEnabled() && cancel->isVisible()) {
                (*rec)->replies.push_back(tav::MsgReply::Yes);
                // The Yes was queued just above because the question whether to cancel comes up
                // inside this click and needs its answer ready.
                user::click(cancel);
                break;
            }
        }
        // The frame in the work area is closed, not just the widget inside it, and it is found by
        // comparing pointers, since several windows can share an object name. The list is a copy,
        // so closing while walking it does no harm.
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (sub->widget() == w)
                sub->close();
        QApplication::processEvents();
    }

    using Check = QStringList (TestGridCells::*)();

    // ---- ticks ----

    QStringList checkInFlags()
    {
        // The faults are collected into a list of plain strings while the window is open, so the
        // result no longer depends on the window once it is closed.
        QWidget* w = open(QStringLiteral("frmGoodsCheckIn"));
        const QStringList out = gridCellFaults(w, {QStringLiteral("checked"), QStringLiteral("check_in_status")});
        close(w);
        return out;
    }

    QStringList rightsFlags()
    {
        QWidget* w = open(QStringLiteral("frmRight"));
        auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("tvMain"));
        QTreeWidgetItem* node = nullptr;
        // Stops at the first node that carries the form name frmEmployee or the caption 员工资料. The
        // rights grid is read only after this node has been clicked.
        for (QTreeWidgetItemIterator it(tree); *it && !node; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == u"frmEmployee" || (*it)->text(0) == u"员工资料")
                node = *it;
        if (!node || !user::clickItem(tree, tree->indexFromItem(node)))
            return {QStringLiteral("the module 员工资料 cannot be chosen")};
        auto* g = w->findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        QStringList flags;
        for (const char* f : {"allow_run", "allow_add", "allow_edit", "allow_dele", "allow_print", "allow_check",
                              "allow_uncheck", "allow_autocheck", "allow_cost", "allow_data"})
            flags << QString::fromLatin1(f);
        QStringList out = gridCellFaults(w, flags);
        // The same ten names serve twice. The call above passes over a flag that has no column,
        // whereas this one reports it, so together they require the column to exist, to be a tick
        // and to have an empty footer.
        for (const QString& f : flags)
            out << gridFooterFault(g, f, QString()); // no sums of flags
        close(w);
        return out;
    }

    QStringList priceTailChoice()
    {
        QWidget* w = open(QStringLiteral("frmMantissaSetting"));
        if (!user::click(w, QStringLiteral("cmdadd")))
            return {QStringLiteral("no New")};
        auto* depts = w->findChild<tav::Grid*>(QStringLiteral("ListDept"));
        QStringList out = gridCellFaults(w, {QStringLiteral("selected")});
        // A list without shops would have nothing to add up, and its empty footer would pass
        // without proving anything. That is why the lack of rows is itself a fault.
        if (!depts || depts->model()->dataRowCount() == 0)
            out << QStringLiteral("no shops offered");
        else
            out << gridFooterFault(depts, QStringLiteral("selected"), QString()); // never "-1"
        close(w);
        return out;
    }

    // ---- captions ----

    QStringList homePageCaptions()
    {
        // The home page is looked up, not opened, because it is expected to stand in the work area
        // already. For the same reason it is not closed afterwards.
        QWidget* w = windowwalk::mdiWindow(*main, QStringLiteral("frmMenu"));
        return w ? gridCellFaults(w) : QStringList{QStringLiteral("no home page")};
    }

    QStringList memberPickerCaptions()
    {
        QWidget* w = open(QStringLiteral("frmVipAjustPoint"));
        QStringList out;
        // The second click is tried only if New worked, since the picker is opened from an
        // adjustment being entered.
        if (!user::click(w, QStringLiteral("cmdadd")) || !user::click(w, QStringLiteral("cmdfrmQueryVIP")))
            out << QStringLiteral("the member picker cannot be opened");
        else if (QWidget* picker = user::shownWindow(QStringLiteral("frmQueryVIP"))) {
            // The picker is found among the shown windows, not in the work area, so it is closed
            // directly; close(w) below then cancels the adjustment begun for it.
            out << gridCellFaults(picker);
            picker->close();
        } else {
            out << QStringLiteral("no member picker");
        }
        close(w);
        return out;
    }

    // The points types' captions, and the recharge's points summed as they are typed.
    QStringList rechargePoints()
    {
        QWidget* w = open(QStringLiteral("frmVIPPointsRecharge"));
        if (!user::click(w, QStringLiteral("cmdadd")))
            return {QStringLiteral("no New")};
        auto* g = w->findChild<tav::Grid*>(QStringLiteral("listGrid"));
        QStringList out = gridCellFaults(w);
        // The captions were checked on the untouched entry just above. Now 1000 is typed into one
        // line, and the footer must read "1,000.00", with grouping and two decimals, without the
        // bill being saved first.
        if (!user::typeCell(g, 0, QStringLiteral("points_type_no"), QStringLiteral("99"))
            || !user::typeCell(g, 0, QStringLiteral("recharge_point"), QStringLiteral("1000")))
            out << QStringLiteral("the points cannot be typed");
        out << gridFooterFault(g, QStringLiteral("recharge_point"), QStringLiteral("1,000.00"));
        close(w);
        return out;
    }

    // ---- drop-down lists ----

    // The receiving shop's list of a transfer and the goods-out types' list: Chinese headers, the
    // department list's line numbers and ticks hidden.
    QStringList listHeaders()
    {
        QStringList out;
        // Field names that would appear as headers if the list had no captions of its own. seq_no
        // and selected are among them because the department list carries them as internal
        // columns.
        const QStringList raw = {"code", "name", "dept_no", "dept_name", "seq_no", "selected", "kind_no", "kind_name"};
        for (const auto& [form, combo] : {std::pair{"frmGoodsMove", 1}, std::pair{"frmGoodsOut", 2}}) {
            auto* w = qobject_cast<BillWindow*>(open(QString::fromLatin1(form)));
            if (!w || !user::click(w, QStringLiteral("cmdadd"))) {
                out << QStringLiteral("%1 has no New").arg(QString::fromLatin1(form));
                continue;
            }
            tav::BoundCombo* c = w->Combo(combo);
            // The list is opened from the keyboard: focus first, then F4. Its headers are read
            // from the opened list, so a list that stays closed is reported and not examined.
            if (!user::focus(c) || !user::press(Qt::Key_F4) || !c->isDroppedDown()) {
                out << QStringLiteral("%1's list %2 does not open").arg(QString::fromLatin1(form)).arg(combo);
            } else {
                auto* view = qobject_cast<QTableView*>(c->dropDown());
                QStringList shown;
                // Hidden columns are left out, so the internal ones may exist in the model as long
                // as the user does not see them.
                for (int i = 0; i < view->model()->columnCount(); ++i)
                    if (!view->isColumnHidden(i))
                        shown << view->model()->headerData(i, Qt::Horizontal).toString();
                for (const QString& h : shown)
                    if (raw.contains(h) || h.isEmpty())
                        out << QStringLiteral("%1's list headed \"%2\"").arg(QString::fromLatin1(form), shown.join(u'|'));
                // A list must show exactly two columns, a code and a name. This test also guards
                // the next one, which reads shown[0] and shown[1] and would run past the end of a
                // shorter list.
                if (shown.size() != 2)
                    out << QStringLiteral("%1's list shows %2").arg(QString::fromLatin1(form), shown.join(u'|'));
                else if (shown[0] == shown[1])
                    out << QStringLiteral("%1's list headed \"%2\" twice").arg(QString::fromLatin1(form), shown[0]);
                c->hideDropDown(false);
            }
            close(w);
        }
        return out;
    }

    // ---- serials ----

    QStringList serialsInBillWindows()
    {
        QStringList out;
        for (const char* form : {"frmGoodsOut", "frmGoodsMove", "frmGoodsMoveBox", "frmGoodsCheckIn", "frmGoodsSale",
                                 "frmGoodsWholesale", "frmGoodsIn", "frmGoodsModifyPrice", "frmAdjustGoodsStock",
                                 "frmGoodsOutFactory", "frmGoodsCheckStock"}) {
            QWidget* w = open(QString::fromLatin1(form));
            if (!w) {
                out << QStringLiteral("%1 does not open").arg(QString::fromLatin1(form));
                continue;
            }
            // Both checks look at the window as it opens, without New, so the widths are those a
            // user meets before typing anything.
            out << gridCellFaults(w) << scanBoxWidthFault(w);
            close(w);
        }
        return out;
    }

    // The sale's line dialog and return dialog, and the stocktake's differences.
    QStringList serialsInDialogs()
    {
        QStringList out;
        auto* sale = qobject_cast<BillWindow*>(open(QStringLiteral("frmGoodsSale")));
        // Ordering by serial makes the choice repeatable: the lowest serial among the single
        // pieces in stock at D010101.
        const QString piece = value("select ser_no from tbGoodsStock where dept_no = 'D010101' and is_single <> 0 "
                                    "order by ser_no limit 1");
        (*rec)->dialogActions.push_back([&](QDialog& d) {
            // This runs while the line dialog is open, during the scan below. A missing field is
            // reported as 0 px wide. The lambda writes to out by reference, so it must be gone
            // from the queue before this method returns; clearing dialogActions after use sees to
            // that.
            auto* serial = qobject_cast<QLineEdit*>(user::find(&d, QStringLiteral("txtData"), 0));
            if (!serial || serial->width() < serialWidthIn(serial) + 4)
                out << QStringLiteral("the line dialog's serial %1 px").arg(serial ? serial->width() : 0);
        });
        // New is not clicked here. The IsNew test further down therefore also requires that the
        // scan has left the window in a new bill.
        if (!user::type(sale->ScanBox(), piece) || !user::press(Qt::Key_Return))
            out << QStringLiteral("no scan");
        (*rec)->dialogActions.clear();
        (*rec)->dialogActions.push_back([&](QDialog& d) {
            // The queue was cleared before this action was added, so an action left over because
            // the line dialog never appeared cannot be run on the return dialog in its place.
            out << scanBoxWidthFault(&d);
            d.close();
        });
        if (!sale->Handler().IsNew() || !user::click(sale, QStringLiteral("cmdReturn")))
            out << QStringLiteral("no return dialog");
        (*rec)->dialogActions.clear();
        close(sale);

        // This window is a single shared instance, shown directly and not through open, so it is
        // also closed through the instance and not by close().
        frmGoodsCheckStockDiff::Instance().ShowForm(QString(), QString());
        QApplication::processEvents();
        out << gridCellFaults(&frmGoodsCheckStockDiff::Instance());
        frmGoodsCheckStockDiff::Instance().close();
        return out;
    }

    // ---- footers ----

    // Two pieces scanned into a transfer are two lines, whatever their line numbers add up to.
    QStringList transferLines()
    {
        auto* w = qobject_cast<BillWindow*>(open(QStringLiteral("frmGoodsMove")));
        if (!w || !user::click(w, QStringLiteral("cmdadd")) || !user::pick(w->Combo(0), QStringLiteral("天河店")))
            return {QStringLiteral("no new transfer from 天河店")};
        // The inner query picks two single pieces of D020101 that are not in transit, and
        // string_agg joins their serials with a comma so that one value carries both. The limit
        // has to stay inside, because outside it would apply to the single aggregated row.
        const QStringList pieces = value("select string_agg(ser_no, ',') from (select ser_no from tbGoodsStock "
                                         "where dept_no = 'D020101' and is_single <> 0 and in_transit_no = '' "
                                         "order by ser_no limit 2) p").split(u',');
        for (const QString& p : pieces)
            if (!user::type(w->ScanBox(), p) || !user::press(Qt::Key_Return))
                return {QStringLiteral("%1 cannot be scanned").arg(p)};
        // Line numbers 1 and 2 would add up to 3, so "2行" can come only from counting the lines.
        QStringList out = gridFooterFault(w->listGrid(), QStringLiteral("seq_no"), QStringLiteral("2行"));
        close(w);
        return out;
    }

    // One piece's receipt and its move are one piece under the serial history's quantity.
    QStringList serialHistoryPieces()
    {
        // More than one row in the stock flow is needed, because with a single movement a count
        // and a sum of quantities could both read 1 and the footer would prove nothing.
        const QString piece = value("select ser_no from tbStockFlow group by ser_no having count(*) > 1 "
                                    "order by ser_no limit 1");
        // The serial is asked for in the main window's own search box, and the history window that
        // the click opens is then looked up in the work area.
        auto* box = main->findChild<QLineEdit*>(QStringLiteral("txt_ser_no"));
        if (piece.isEmpty() || !user::type(box, piece) || !user::click(main.get(), QStringLiteral("cmdsearch")))
            return {QStringLiteral("no history asked for")};
        QWidget* w = windowwalk::mdiWindow(*main, QStringLiteral("frmSerNoFlow"));
        if (!w)
            return {QStringLiteral("no serial history")};
        auto* g = w->findChild<tav::Grid*>(QStringLiteral("listGrid"));
        QStringList out = gridCellFaults(w);
        // Guards the footer test below. As an example, movements of +1, -1 and +1 are three rows
        // but one piece held. The expected figure is read from the stock table as an integer in
        // text form, and coalesce turns a piece held nowhere into "0" instead of an empty text.
        if (g->model()->dataRowCount() < 2)
            out << QStringLiteral("%1 has %2 movements").arg(piece).arg(g->model()->dataRowCount());
        // the movements add up to what the shops hold of it now, not to the count of movements
        out << gridFooterFault(g, QStringLiteral("qty"),
                               value("select coalesce(sum(qty), 0)::integer::text from tbGoodsStock "
                                     "where ser_no = $1 and in_transit_no = ''",
                                     {piece}));
        close(w);
        return out;
    }

    // The price-list policy's footers follow its lines as they are typed.
    QStringList priceListFooters()
    {
        auto* w = qobject_cast<BillWindow*>(open(QStringLiteral("frmGoodsPrice")));
        if (!w || !user::click(w, QStringLiteral("cmdadd")))
            return {QStringLiteral("no New")};
        tav::Grid* g = w->listGrid();
        QStringList out;
        // Typed into the first two rows of an unsaved bill. Summed, the prices would show 520.5,
        // so the price footer must stay empty while the line count already reads 2行.
        if (!user::typeCell(g, 0, QStringLiteral("sale_prc"), QStringLiteral("500"))
            || !user::typeCell(g, 1, QStringLiteral("sale_prc"), QStringLiteral("20.5")))
            out << QStringLiteral("the prices cannot be typed");
        // the lines are counted as they are typed; a price per unit has no total
        out << gridFooterFault(g, QStringLiteral("sale_prc"), QString())
            << gridFooterFault(g, QStringLiteral("seq_no"), QStringLiteral("2行"));
        close(w);
        return out;
    }

    // ---- reports: one caption per meaning ----

    // The stock reports and the account flow as the administrator runs them: no two shown columns of
    // the report grid under one title, no caption twice in the advanced condition's field list.
    QStringList reportCaptions()
    {
        QStringList out;
        // Each entry gives the report's model code, its title and its procedure. The title is used
        // again below to tell the report windows apart.
        for (const auto& [model, name, proc] : {std::tuple{"R01", "库存明细", "rpt_GoodsStock"},
                                                std::tuple{"R02", "库存汇总", "rpt_GoodsStockSum"},
                                                std::tuple{"R08", "账户流水", "rpt_FAccountFlow"}}) {
            const QString report = QString::fromUtf8(name);
            main->ShowReport(QString::fromLatin1(model), report, QString::fromLatin1(proc));
            QApplication::processEvents();
            // Report windows share the object name frmQuery, so the window title has to match as
            // well. If several match, the last one in the list is taken.
            QWidget* w = nullptr;
            for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
                if (sub->widget() && sub->widget()->objectName() == u"frmQuery" && sub->widget()->windowTitle() == report)
                    w = sub->widget();
            if (!w || !user::command(w, QStringLiteral("cmdQuery"))) {
                out << QStringLiteral("%1 does not run").arg(report);
                continue;
            }
            auto* viewer = w->findChild<QWidget*>(QStringLiteral("GRDisplayViewer1"));
            // Without a viewer or a table inside it, view is null, the loop below does not run and
            // seen stays empty, which is then reported as a report without columns.
            auto* view = viewer ? viewer->findChild<QTableView*>() : nullptr;
            QStringList seen;
            for (int c = 0; view && c < view->model()->columnCount(); ++c) {
                if (view->isColumnHidden(c))
                    continue;
                const QString title = view->model()->headerData(c, Qt::Horizontal).toString().trimmed();
                // Titles are compared after trimming, so two that differ only in outer spaces
                // count as the same. Two shown columns without a title are reported too.
                if (seen.contains(title))
                    out << QStringLiteral("%1: \"%2\" twice").arg(report, title);
                seen << title;
            }
            if (seen.isEmpty())
                out << QStringLiteral("%1 shows no columns").arg(report);
            // the advanced conditions, where the report takes them
            auto* advanced = w->findChild<QWidget*>(QStringLiteral("cmdAdvanceCondition"));
            // A report that does not offer advanced conditions is not a fault; its window is
            // closed and the next report follows.
            if (!advanced || !advanced->isVisible()) {
                close(w);
                continue;
            }
            // Set only by the action that runs inside the dialog, so it tells a click that really
            // opened the dialog from one that merely went through.
            bool asked = false;
            (*rec)->dialogActions.push_back([&](QDialog& d) {
                asked = true;
                auto* fields = d.findChild<QComboBox*>(QStringLiteral("tcbFields"));
                QStringList listed;
                for (int i = 0; fields && i < fields->count(); ++i) {
                    const QString caption = fields->itemText(i).trimmed();
                    // Blank entries may repeat, since they name no field; a caption that is not
                    // blank may not.
                    if (!caption.isEmpty() && listed.contains(caption))
                        out << QStringLiteral("%1's conditions: \"%2\" twice").arg(report, caption);
                    listed << caption;
                }
                // Also catches a missing field box, because the loop above then lists nothing.
                // Closing the dialog afterwards lets the click that opened it return.
                if (listed.size() < 2)
                    out << QStringLiteral("%1's conditions offer no fields").arg(report);
                d.close();
            });
            if (!user::click(w, QStringLiteral("cmdAdvanceCondition")) || !asked)
                out << QStringLiteral("%1's advanced conditions do not open").arg(report);
            (*rec)->dialogActions.clear();
            close(w);
        }
        return out;
    }

    // ---- footers: the windows where they summed what cannot be added ----

    QStringList footersInBillWindows()
    {
        QStringList out;
        for (const char* form : {"frmGoodsCheckIn", "frmGoodsReturn", "frmGoodsIn", "frmDiscount", "frmVipGrade",
                                 "frmGoodsSale", "frmMantissaSetting", "frmGoodsPrice"}) {
            QWidget* w = open(QString::fromLatin1(form));
            if (!w) {
                out << QStringLiteral("%1 does not open").arg(QString::fromLatin1(form));
                continue;
            }
            out << footerFaults(w); // the bill shown
            // A window whose New cannot be clicked is judged by the bill it shows; that is not
            // reported as a fault.
            if (user::click(w, QStringLiteral("cmdadd")))
                out << footerFaults(w); // a new one
            close(w);
        }
        return out;
    }

    // The retail sale with a piece: its discount is no amount; the return dialog counts once.
    QStringList saleAndReturnFooters()
    {
        auto* sale = qobject_cast<BillWindow*>(open(QStringLiteral("frmGoodsSale")));
        const QString piece = value("select ser_no from tbGoodsStock where dept_no = 'D010101' and is_single <> 0 "
                                    "order by ser_no limit 1");
        // The piece is scanned before the footers are read, so that there is a price and a
        // discount that could be wrongly added up.
        if (!sale || !user::click(sale, QStringLiteral("cmdadd")) || !user::type(sale->ScanBox(), piece)
            || !user::press(Qt::Key_Return))
            return {QStringLiteral("no sale with %1").arg(piece)};
        QStringList out = footerFaults(sale);
        bool returned = false;
        (*rec)->dialogActions.push_back([&](QDialog& d) {
            returned = true;
            // The dialog's grids are read from within the action, while the dialog is still open;
            // after it is closed there may be nothing left to read.
            out << footerFaults(&d);
            d.close();
        });
        if (!user::click(sale, QStringLiteral("cmdReturn")) || !returned)
            out << QStringLiteral("no return dialog");
        (*rec)->dialogActions.clear();
        close(sale);
        return out;
    }

    // The price-tail setting of the demo and the rule editor of its first section: the sections'
    // price bounds and tail digits, and the rules' tails, are not summed.
    QStringList priceTailRuleFooters()
    {
        auto* w = qobject_cast<BillWindow*>(open(QStringLiteral("frmMantissaSetting")));
        auto* sections = w ? w->findChild<tav::Grid*>(QStringLiteral("ListSection")) : nullptr;
        // Clicking the first section makes it the current one, which the rule editor opened
        // further down works on. The null and row tests come first so that the click has a row to
        // land on.
        if (!sections || sections->model()->dataRowCount() == 0 || !user::clickCell(sections, 0, QStringLiteral("section_id")))
            return {QStringLiteral("no price-tail sections shown")};
        QStringList out = footerFaults(w);
        // footerFaults exempts the first visible column and fixed footers and goes by format
        // kinds. These three columns are named outright, so their footers must be empty without
        // any such exemption, and the columns must exist.
        for (const char* bound : {"section_begin", "section_end", "digital"})
            out << gridFooterFault(sections, QString::fromLatin1(bound), QString());
        bool opened = false;
        // the editor unloads itself when closed: nothing of it is read afterwards
        (*rec)->dialogActions.push_back([&](QDialog& d) {
            opened = true;
            auto* rules = d.findChild<tav::Grid*>(QStringLiteral("ListRule"));
            // A missing or empty rule grid is reported because the footer check after it would
            // otherwise pass for want of anything to add up.
            if (!rules || rules->model()->dataRowCount() == 0)
                out << QStringLiteral("no rules shown");
            out << footerFaults(&d);
            d.close();
        });
        if (!user::click(w, QStringLiteral("cmdRuleSetting")) || !opened)
            out << QStringLiteral("no rule editor");
        (*rec)->dialogActions.clear();
        close(w);
        return out;
    }

    // The transfer list of the check-in: its rows numbered, its empty row not.
    QStringList transferListNumbers()
    {
        auto* w = qobject_cast<BillWindow*>(open(QStringLiteral("frmGoodsCheckIn")));
        if (!w || !user::click(w, QStringLiteral("cmdadd")))
            return {QStringLiteral("no new check-in")};
        QStringList out;
        // Null if the button cannot be clicked or no list window appears. Both cases end in the
        // same fault below, after the check-in begun above has been cancelled and closed.
        QWidget* list = user::click(w, QStringLiteral("cmdQueryGoodsMove"))
                            ? user::shownWindow(QStringLiteral("frmQueryGoodsMove")) : nullptr;
        if (!list || !user::click(list, QStringLiteral("cmdQuery"))) {
            close(w);
            return {QStringLiteral("the transfer list cannot be asked")};
        }
        auto* g = list->findChild<tav::Grid*>(QStringLiteral("listGrid"));
        // Uses rowCount where other checks use dataRowCount, because the empty row has to be
        // looked at too.
        const int rows = g->model()->rowCount();
        for (int r = 0; r < rows; ++r) {
            // A row counts as a transfer if it has a bill number. Such a row must be numbered from
            // 1, so row index 0 reads "1"; a row without a bill number must have no line number at
            // all.
            const bool line = !tav::cellText(*g, r, u"bill_no").isEmpty();
            const QString seq = tav::cellText(*g, r, u"seq_no");
            if (!line && !seq.isEmpty())
                out << QStringLiteral("the empty row %1 numbered \"%2\"").arg(r + 1).arg(seq);
            if (line && seq != QString::number(r + 1))
                out << QStringLiteral("row %1 numbered \"%2\"").arg(r + 1).arg(seq);
        }
        out << footerFaults(list);
        list->close();
        close(w);
        return out;
    }

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        RegisterAllWindows();
        // Created before the main window, so that messages raised while that window is built and
        // shown already go to the recorder.
        rec = std::make_unique<tav::ScopedRecordingDialogs>();
        main = std::make_unique<frmMDImain>();
        // A fixed window size keeps the measured column and box widths comparable from run to run.
        windowwalk::showMain(*main, QSize(1280, 800));
    }

    void cleanupTestCase()
    {
        // Also closes windows that a check left open when it returned early with a fault.
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            sub->close();
        // The reverse of the order in initTestCase: the recorder has to outlive the main window,
        // in case closing or destroying it raises a message.
        main.reset();
        rec.reset();
    }

    void gridsReadAsTheUserReadsThem_data()
    {
        // The table carries an index, not the member function pointer itself, because a QTest
        // column needs a type known to Qt's meta-type system.
        QTest::addColumn<int>("check");
        const std::pair<const char*, Check> rows[] = {
            {"check-in flags are ticks", &TestGridCells::checkInFlags},
            {"rights are ticks, no sums under them", &TestGridCells::rightsFlags},
            {"price-tail choice is a tick, never -1 under it", &TestGridCells::priceTailChoice},
            {"home page: department code and name captioned apart", &TestGridCells::homePageCaptions},
            {"member picker: property code and name captioned apart", &TestGridCells::memberPickerCaptions},
            {"recharge: points types captioned apart, points summed as typed", &TestGridCells::rechargePoints},
            {"lists headed in Chinese, internal columns hidden", &TestGridCells::listHeaders},
            {"bill windows: whole serials in columns and scan boxes", &TestGridCells::serialsInBillWindows},
            {"dialogs: whole serials in the line, return and differences", &TestGridCells::serialsInDialogs},
            {"transfer counts its lines", &TestGridCells::transferLines},
            {"serial history adds up to what is held, not to its movements", &TestGridCells::serialHistoryPieces},
            {"price list footers follow typing", &TestGridCells::priceListFooters},
            {"reports: one title per column, one caption per condition field", &TestGridCells::reportCaptions},
            {"bill windows: no totals of codes, line numbers, prices, rates or bounds", &TestGridCells::footersInBillWindows},
            {"sale and return dialog: one count, no total of prices or discounts", &TestGridCells::saleAndReturnFooters},
            {"price-tail sections and rules: no totals of tails or bounds", &TestGridCells::priceTailRuleFooters},
            {"transfer list: the empty row has no number", &TestGridCells::transferListNumbers},
        };
        // Emptied first, so that the indexes start at 0 if this function is run again.
        checks_.clear();
        for (const auto& [name, check] : rows) {
            // The index is taken before the function is appended: the first row gets 0 and its
            // function then becomes checks_[0]. Swapping the two lines would shift each row to the
            // function after its own.
            QTest::newRow(name) << int(checks_.size());
            checks_.push_back(check);
        }
    }
    void gridsReadAsTheUserReadsThem()
    {
        QFETCH(int, check);
        (*rec)->clear();
        // The recorder was cleared just before, so replies, actions and texts from an earlier row
        // cannot reach this one, and the texts shown with a failure belong to this row.
        const QStringList faults = (this->*checks_[size_t(check)])();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; ")) + QStringLiteral(" [") + (*rec)->texts().join(u'|') + u']'));
    }

private:
    // Filled by the data function, which QTest calls before it runs the rows.
    std::vector<Check> checks_;
};

QTEST_MAIN(TestGridCells)
#include "tst_gridcells.moc"

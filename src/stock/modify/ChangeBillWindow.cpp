/*
 * Holds the steps that change documents share on top of BillWindow. ScannedText and AppendScanned
 * are the two ends of a scan: the first yields the serial or nothing, the second takes the rows
 * found for it, and the query between them is not made here.
 */
#include "ChangeBillWindow.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridModel.h"
#include "GridHelper.h"
#include "Helper.h"
#include "StockLines.h"
#include "frmSerFilter.h"

#include <QAbstractButton>

ChangeBillWindow::ChangeBillWindow(const bill::Plan& plan, QWidget* parent) : BillWindow(plan, parent) {}

ChangeBillWindow::~ChangeBillWindow() = default;

void ChangeBillWindow::AfterNew()
{
    stocklines::DefaultShopAndDate(Combo(0), Date(0));
}

void ChangeBillWindow::AfterEdit()
{
    // The pieces were taken for this department: the bill keeps it.
    Combo(0)->setEnabled(false);
}

QString ChangeBillWindow::ScannedText() const
{
    // The scan belongs to a bill being entered, as its frame does.
    if (Handler().isView())
        return {};
    return ScanBox()->text().trimmed();
}

void ChangeBillWindow::AppendScanned(const tav::RecordSetPtr& rows, const QString& serNo, const QString& repeatKey)
{
    if (rows && rows->count() > 0) {
        // The duplicate test runs only when rows were found; a null or empty result adds nothing
        // and shows no message here.
        if (HasSerial(serNo))
            SharedHelper().ShowErrorMessage(repeatKey, {serNo});
        else
            SharedGridHelper().FillRSToGrid(*listGrid(), rows, QStringLiteral("ser_no"));
    }
    Helper::SetFocus(ScanBox());
}

bool ChangeBillWindow::HasSerial(const QString& serNo) const
{
    // Serials compare without letter case, as the server compares them.
    const tav::GridModel& m = *listGrid()->model();
    // A grid without the column gives -1, which ends the loop at once and answers false. Only the
    // cell is trimmed, so serNo must come trimmed, as ScannedText returns it: "ab12" then matches
    // a cell " AB12 ".
    const int column = listGrid()->columnIndex(u"ser_no");
    for (int row = 0; column >= 0 && row < m.rowCount(); ++row) {
        if (m.text(row, column).trimmed().compare(serNo, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void ChangeBillWindow::FilterSerNo()
{
    // With no counter or tray passed, the filter leaves both of its combos unlocked for the user
    // to choose.
    frmSerFilter::Instance().ShowForm(listGrid(), Combo(0)->tag().trimmed(), {}, {}, {});
}

void ChangeBillWindow::LabelPrint()
{
    FormRegistry::instance().OpenShowForm(QStringLiteral("frmLabelPrint"), true, Q_ARG(QString, BillNo()),
                                         Q_ARG(QString, QString()), Q_ARG(QString, QString()));
}

#include "moc_ChangeBillWindow.cpp"

// Running a report: the parameter list from the conditions, the call of the report function, the
// record of the answer's fields, the drill-down into a child report or a bill, and the hand-over
// of conditions between report windows.
#include "frmQuery.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "ConditionFilter.h"
#include "ConditionPanel.h"
#include "ControlTree.h"
#include "DataAccessor.h"
#include "Decimal.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "ReportDisplayViewer.h"
#include "SetData.h"
#include "frmQueryPrivate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {
namespace query_run {

// Data field name of the advanced condition, which RunReportParams compares against to give that
// one field its own default.
const QString AdvanceConditionParam = QStringLiteral("advanceCondition");
constexpr long RepairDoneMessage = 33001;
constexpr long RepairFailedMessage = 33002;

// The code a list condition sends: the chosen row's code, else the code it was given.
QString comboCode(const tav::BoundCombo* combo)
{
    // Rows count from 0, so 0 is a real choice and a negative number means no row. The second tag
    // then supplies the code, which is how a code handed over by SetParamsValue survives when it
    // matches no row.
    return (combo->selectedRow() >= 0 ? combo->boundText() : combo->secondTag()).trimmed();
}

QString attributeText(const QString& text)
{
    // toHtmlEscaped leaves the apostrophe alone, yet RSStructureToXML delimits its attributes with
    // apostrophes. The replacement has to come second, or the ampersand of &apos; would itself be
    // escaped: a'b<c becomes a&apos;b&lt;c.
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&apos;"));
}

// Both Query and OpenChildReport ask this before using a report name. rpt_Stock1 passes; rpt_
// alone, sp_Stock and "rpt_a b" do not.
bool isReportProcName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^rpt_[A-Za-z0-9_]+$"));
    return pattern.match(name).hasMatch();
}

} // namespace query_run
} // namespace

// Builds a flat list that alternates field name and value in panel order, so three conditions give
// six entries. A condition without a value still adds its pair, which keeps names and values from
// shifting against each other.
QVariantList frmQuery::RunReportParams() const
{
    QVariantList list;
    const ConditionPanel* panel = d->C1ECondition;
    for (int i = 0; i < panel->conditionCount(); ++i) {
        QWidget* w = panel->conditionControl(i);
        const QString field = tav::dataFieldOf(w);
        QVariant value;
        if (auto* date = qobject_cast<tav::BoundDate*>(w)) {
            // With no date entered, value stays an invalid QVariant; the number branch does the
            // same.
            if (const auto v = date->value())
                value = v->date();
        } else if (auto* number = qobject_cast<tav::BoundNumber*>(w)) {
            if (const auto v = number->value())
                value = v->toVariant();
        } else if (auto* combo = qobject_cast<tav::BoundCombo*>(w)) {
            // The visible text decides: once it is blank an empty string is sent, even if the
            // combo still holds a row or a second tag.
            value = combo->text().trimmed().isEmpty() ? QString() : query_run::comboCode(combo);
        } else if (auto* text = qobject_cast<QLineEdit*>(w)) {
            // An empty advanced condition goes out as 1=1, which is true for every row, so it
            // restricts nothing. Other text boxes send their text as it stands, empty included.
            value = text->text().isEmpty() && field == query_run::AdvanceConditionParam ? QStringLiteral("1=1")
                                                                                       : text->text();
        }
        list << field << value;
    }
    return list;
}

// Lists the field names of the record set, not its rows. A set with the fields a and b gives two
// DETAIL elements with seq_no 1 and 2; a null set gives a ROOT without details.
QString frmQuery::RSStructureToXML(const tav::RecordSetPtr& rs)
{
    QString doc = QStringLiteral("<ROOT>\r\n");
    for (int k = 0; rs && k < rs->fieldCount(); ++k)
        doc += QStringLiteral("<DETAIL seq_no='%1' field_name='%2'></DETAIL>\r\n")
                   .arg(k + 1)
                   .arg(query_run::attributeText(rs->fields().at(k).name));
    return doc + QStringLiteral("</ROOT>");
}

// Checks the report name, runs it with the current conditions, records the answer's fields if the
// module has none recorded yet, and then shows the rows. A refused name returns before resultRS is
// touched, so the earlier result stays usable.
void frmQuery::Query()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on each way out, the early returns included.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    Helper& h = SharedHelper();
    tav::Err::clear();
    if (!query_run::isReportProcName(d->reportProc)) {
        h.ShowErrorMessage(QStringLiteral("report.proc.invalid"), {d->reportProc});
        return;
    }
    d->resultRS = h.ExecuteQueryWithArray(d->reportProc, RunReportParams());
    // Both start as the full result. FilterLocalData later replaces shownRS alone, so resultRS
    // keeps the whole answer for the next filter and for RepairConditionFields.
    d->shownRS = d->resultRS;
    d->cmdRepair->setEnabled(d->resultRS != nullptr);
    if (!d->resultRS) {
        // the user learns why; the report shown before stays on screen until a run shows another
        if (tav::Err::pending())
            SetData::ShowErrorDescription(tav::Err::current().description);
        tav::Err::clear();
        return;
    }
    // One row is enough to tell whether this module's fields are recorded, hence the limit.
    const tav::RecordSetPtr recorded = SharedDataAccessor()->Execute(
        QStringLiteral("select 1 from tbQuery_Fields where model_no = $1 limit 1"), false, {d->reportModelNo});
    tav::Err::clear();
    // A null set means the look-up failed and is not taken for "nothing recorded". Fields already
    // recorded are left alone here; RepairConditionFields is the way to send them again.
    if (recorded && recorded->count() == 0)
        RecordConditionFields(); // what it answers does not matter here
    ShowQueryResult();
    // FilterLocalData shows this label for a filtered view; after a run the full result is on
    // screen again.
    d->lblInf->hide();
}

// Sends the field list of resultRS to the server. Failure can arrive as a thrown DbError or as a
// pending error, and both give false.
bool frmQuery::RecordConditionFields()
{
    // Drops any older error, so that the pending check after the call speaks of this call alone.
    tav::Err::clear();
    try {
        SharedHelper().ExecuteProcParamArray(QStringLiteral("sp_QueryFields_save"),
                                             {QStringLiteral("modelNo"), d->reportModelNo, QStringLiteral("fieldsXML"),
                                              RSStructureToXML(d->resultRS)});
    } catch (const tav::DbError&) {
        return false;
    }
    const bool ok = !tav::Err::pending();
    tav::Err::clear();
    return ok;
}

// Records the fields again whether or not a record exists. Without a result there is nothing to
// send, and it returns false with no message.
bool frmQuery::RepairConditionFields()
{
    if (!d->resultRS)
        return false;
    // the success message only for a record the server took
    const bool ok = RecordConditionFields();
    SharedHelper().ShowLocalMessage(ok ? query_run::RepairDoneMessage : query_run::RepairFailedMessage);
    return ok;
}

// Opens the first child module by seq_no, then model_no. A report without children opens the bill
// of its current row instead.
void frmQuery::DrillDown()
{
    const tav::RecordSetPtr child = SharedDataAccessor()->Execute(
        QStringLiteral("select model_no, model_name, report_name from tbModel where parent_model_no = $1 "
                       "order by seq_no, model_no limit 1"),
        false, {d->reportModelNo});
    tav::Err::clear();
    if (!child)
        return; // the look-up has said what went wrong
    if (child->count() == 0) {
        OpenRowBill();
        return;
    }
    OpenChildReport(child->value(0, QStringLiteral("model_no")).toString().trimmed(),
                    child->value(0, QStringLiteral("model_name")).toString(),
                    child->value(0, QStringLiteral("report_name")).toString().trimmed());
}

// Reuses a loaded window of the child module or creates one, then hands over the conditions and
// runs it. A refused name or a missing run right ends it before any window is touched.
void frmQuery::OpenChildReport(const QString& modelNo, const QString& caption, const QString& reportName)
{
    // the child shows data of its own module: the user needs its run right, as from the menu
    if (!query_run::isReportProcName(reportName) || !SharedHelper().IsHasRightRun(modelNo))
        return;
    QWidget* child = nullptr;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* q = qobject_cast<frmQuery*>(w);
        // This window is left out, and so is one that carries the model number but has not
        // finished loading.
        if (q && q != this && q->reportModelNo() == modelNo && q->d->loaded) {
            child = q;
            break;
        }
    }
    if (child) {
        FormRegistry::instance().Present(child);
    } else {
        child = FormRegistry::instance().Create(QStringLiteral("frmQuery"));
        if (!child)
            return;
        QMetaObject::invokeMethod(child, "ShowForm", Qt::DirectConnection, Q_ARG(QString, modelNo),
                                  Q_ARG(QString, caption), Q_ARG(QString, reportName));
    }
    // Direct connections finish each call before the next begins: a new window has its report from
    // ShowForm before its conditions are set, and they are set before Query reads them.
    QMetaObject::invokeMethod(child, "SetParamsValue", Qt::DirectConnection, Q_ARG(QWidget*, this));
    QMetaObject::invokeMethod(child, "Query", Qt::DirectConnection);
}

// Needs a report and a current row; a negative record number means there is none. Blank model or
// bill numbers end it quietly.
void frmQuery::OpenRowBill()
{
    const tav::Report* report = d->reportObject.get();
    const int record = d->GRDisplayViewer1->currentRecord();
    if (!report || record < 0)
        return;
    // A report without the field gives an empty string, which the check below treats like a blank
    // value.
    const auto field = [&](const char* name) {
        const QString f = QString::fromLatin1(name);
        return report->fieldIndex(f) >= 0 ? report->recordValue(record, f).toString() : QString();
    };
    const QString model = field("model_no");
    const QString bill = field("bill_no");
    if (model.trimmed().isEmpty() || bill.trimmed().isEmpty())
        return;
    SharedHelper().ShowFormByBillNo(model.trimmed(), bill.trimmed());
}

// Runs in the child window and walks the child's own conditions, asking the parent for each by
// field name. A caller that is not a frmQuery changes nothing.
void frmQuery::SetParamsValue(QWidget* parentForm)
{
    const auto* parent = qobject_cast<const frmQuery*>(parentForm);
    if (!parent)
        return;
    const ConditionPanel* panel = d->C1ECondition;
    for (int i = 0; i < panel->conditionCount(); ++i) {
        QWidget* w = panel->conditionControl(i);
        // the choices this user's rights fixed stay his own, whatever the parent shows
        if (w == d->txtAdvanceCondition || ConditionPanel::IsFixed(w))
            continue;
        const QString field = tav::dataFieldOf(w);
        // A field the parent knows neither in its row nor in its conditions comes back as an
        // invalid QVariant, so a text box here ends up empty rather than keeping its old text.
        const QVariant value = parent->QueryParamValue(field);
        if (auto* date = qobject_cast<tav::BoundDate*>(w)) {
            date->setDate(value.toDate());
        } else if (auto* number = qobject_cast<tav::BoundNumber*>(w)) {
            number->setValue(tav::toDecimal(value));
        } else if (auto* combo = qobject_cast<tav::BoundCombo*>(w)) {
            const QString code = value.toString().trimmed();
            // The words come from the parent's field named by layoutName. The second tag holds the
            // code as well, so comboCode can still send it when the code selects no row.
            combo->setBoundText(code);
            combo->setText(parent->QueryParamValue(combo->layoutName()).toString());
            combo->setSecondTag(code);
        } else if (auto* text = qobject_cast<QLineEdit*>(w)) {
            text->setText(value.toString());
        }
    }
}

// The current row wins over the condition: if the report was run for department D01 but the row
// carries D02, the child gets D02. With no current row, or no such field in the report, the
// condition answers.
QVariant frmQuery::QueryParamValue(const QString& dataField) const
{
    const tav::Report* report = d->reportObject.get();
    const int record = d->GRDisplayViewer1->currentRecord();
    if (report && record >= 0 && report->fieldIndex(dataField) >= 0)
        return report->recordValue(record, dataField);
    return GetConditionValue(dataField);
}

// Reads a condition as entered: an empty advanced condition stays empty here, without the 1=1 of
// RunReportParams. If no control is found the casts all give null and the result is an invalid
// QVariant.
QVariant frmQuery::GetConditionValue(const QString& dataField) const
{
    QWidget* w = d->C1ECondition->FindConditionControl(dataField);
    if (auto* date = qobject_cast<tav::BoundDate*>(w)) {
        const auto v = date->value();
        return v ? QVariant(v->date()) : QVariant();
    }
    if (auto* number = qobject_cast<tav::BoundNumber*>(w)) {
        const auto v = number->value();
        return v ? v->toVariant() : QVariant();
    }
    if (auto* combo = qobject_cast<tav::BoundCombo*>(w))
        return query_run::comboCode(combo);
    if (auto* text = qobject_cast<QLineEdit*>(w))
        return text->text();
    return {};
}

// The advanced-condition dialog invokes this by name. It only stores the two texts; no run is
// started.
void frmQuery::AdvanceConditionCallBack(const QString& chineseCondition, const QString& advanceCondition)
{
    d->txtChineseCondition->setText(chineseCondition);
    d->txtAdvanceCondition->setText(advanceCondition);
}

// Narrows the rows already fetched, without running the report again. It filters resultRS and not
// shownRS, so a second filter replaces the first instead of narrowing it further. On refusal the
// stored condition and the shown rows stay as they were.
bool frmQuery::FilterLocalData(const QString& chineseCondition, const QString& advanceCondition)
{
    if (!d->resultRS)
        return false;
    bool ok = false;
    const QList<condition_filter::Row> rows = condition_filter::ParseConditionDocument(advanceCondition, &ok);
    // A document that cannot be parsed skips the filter and leaves rows null, so both failures
    // meet in the check below. The message then names what the filter refused or, for an unparsed
    // document, its first 60 characters.
    const condition_filter::Result kept = ok ? condition_filter::Filter(d->resultRS, rows) : condition_filter::Result{};
    if (!kept.rows) {
        // the same refusal a run with this condition would meet at the server
        SharedHelper().ShowErrorMessage(QStringLiteral("main.condition.invalid"), {ok ? kept.refused : advanceCondition.left(60)});
        return false;
    }
    AdvanceConditionCallBack(chineseCondition, advanceCondition);
    d->shownRS = kept.rows;
    ShowQueryResult();
    d->lblInf->show();
    return true;
}

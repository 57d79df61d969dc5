/*
 * Lets the user find bills by rows of field, operator and value, lists the matches as a report and
 * opens the double-clicked one in the bill window. The first ShowForm reads the choices, runs a
 * search and builds the report in that order; later searches swap the record set that the report's
 * fetch callback reads and reload the viewer. State lives in Private, where the viewer works on a
 * report owned beside it. Conditions go to the server as rows of data, and a failed search leaves
 * the previous result in place.
 */
#include "frmSearchBill.h"

#include "HelperWindow.h"

#include "AppHelp.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "Helper.h"
#include "HelperCaches.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "Report.h"
#include "ReportDisplayViewer.h"
#include "ReportExport.h"
#include "ReportHelper.h"
#include "SetData.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

namespace search_bill {

const QString TitleText = QStringLiteral("单据查询");
const QString HintText = QStringLiteral("双击加载单据信息；右键复制选中值");
constexpr long HintTextId = 62001;

// Fills a choice box with code (item data) and shown text from the rows of rs (column 0 the code,
// column 1 the text); an empty first entry stands for "none".
void fillChoices(QComboBox* box, const tav::RecordSetPtr& rs, bool emptyFirst)
{
    // Refilling a field box would otherwise fire its index signal and run SetValueChoices, which
    // may query the server, while the choices are still being loaded.
    const QSignalBlocker quiet(box);
    box->clear();
    if (emptyFirst)
        box->addItem(QString(), QString());
    // A null result still leaves a usable box: it is emptied and, where asked for, holds the blank
    // entry.
    if (!rs)
        return;
    for (int r = 0; r < rs->count(); ++r) {
        const QString code = rs->value(r, 0).toString();
        // A one-column list serves as its own code: a row ("01", "Main") shows Main and stores 01,
        // while a row ("01") shows and stores 01.
        const QString text = rs->fieldCount() > 1 ? rs->value(r, 1).toString() : code;
        box->addItem(text, code);
    }
}

// The searchable fields as the user picks them: a field the dictionary gives no caption (its caption
// is its own name) is left out, and a code whose name column has the same caption is told apart as
// the code ("入库部门编号" beside "入库部门", as the grids tell them), so that every caption is listed once.
tav::RecordSetPtr readableFields(const tav::RecordSetPtr& fields)
{
    if (!fields || fields->fieldIndex(QStringLiteral("caption")) < 0)
        return fields;
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    QStringList names;
    QStringList captions;
    for (int r = 0; r < fields->count(); ++r) {
        names << fields->value(r, QStringLiteral("field")).toString();
        captions << fields->value(r, QStringLiteral("caption")).toString().trimmed();
    }
    // Must run before duplicates are dropped below; otherwise a code and its name with equal
    // captions would collapse into one entry and the second field could not be searched.
    HelperCaches::TellCodesFromNames(names, captions);
    auto out = tav::RecordSet::create(fields->fields());
    QSet<QString> listed;
    for (int r = 0; r < fields->count(); ++r) {
        const QString& caption = captions[r];
        // A caption made up of Latin letters, digits and underscores counts as a bare field name,
        // so "bill_no" is dropped. Of captions still equal at this point the first row wins.
        if (caption.isEmpty() || identifier.match(caption).hasMatch() || listed.contains(caption))
            continue;
        listed.insert(caption);
        // The row is copied and only its caption replaced, so the field code and control type stay
        // available to FieldKind and the source record set is left untouched.
        QVector<QVariant> row = fields->row(r);
        row[fields->fieldIndex(QStringLiteral("caption"))] = caption;
        out->addRow(row);
    }
    return out;
}

// Empty when nothing is selected, as in a box without entries, or when the blank entry is. The
// builders of conditions take an empty field code as the end of the conditions.
QString codeOf(const QComboBox* box)
{
    return box->currentIndex() >= 0 ? box->currentData().toString().trimmed() : QString();
}

} // namespace search_bill

struct frmSearchBill::Private
{
    QString viewName;
    // Guarded, because the bill window may be destroyed while this one is still open; LoadBill
    // then finds null and does nothing.
    QPointer<QWidget> billForm;
    QString formName;
    QString keyField;
    bool costRight = false;
    bool loaded = false;
    // True once a report was built from a real result. While false, the next successful search has
    // to build the report instead of just reloading it.
    bool columnsBuilt = false;
    tav::RecordSetPtr fields; // the "Fields" choices: field, caption, controltype
    // The result of the last successful search. The report reads its rows from here at fetch time,
    // so replacing this pointer is enough to change what a reload shows.
    tav::RecordSetPtr last;
    std::unique_ptr<tav::Report> report;

    QWidget* mainForm = nullptr;
    QComboBox* tcbFields[ConditionRows] = {};
    QComboBox* tcbCondition[ConditionRows] = {};
    QComboBox* tcbvalue[ConditionRows] = {};
    QComboBox* tcbRelation[ConditionRows - 1] = {};
    QLabel* lblCondition = nullptr;
    tav::ReportDisplayViewer* viewer = nullptr;
};

frmSearchBill::frmSearchBill(QWidget* parent) : QWidget(parent, Qt::Window), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmSearchBill"));
    // Closing destroys the window together with its conditions and result, so code that keeps a
    // pointer to it needs a guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 600);

    d->mainForm = new QWidget(this);
    d->mainForm->setObjectName(QStringLiteral("mainForm"));
    auto* grid = new QGridLayout(d->mainForm);
    auto combo = [this](const QString& name, int index, bool editable) {
        auto* box = new QComboBox(d->mainForm);
        box->setObjectName(name);
        // Boxes of one kind share an object name across the rows; this property tells which row a
        // box belongs to.
        box->setProperty("index", index);
        box->setEditable(editable);
        box->setMinimumWidth(120);
        return box;
    };
    for (int i = 0; i < ConditionRows; ++i) {
        d->tcbFields[i] = combo(QStringLiteral("tcbFields"), i, false);
        d->tcbCondition[i] = combo(QStringLiteral("tcbCondition"), i, false);
        d->tcbvalue[i] = combo(QStringLiteral("tcbvalue"), i, true);
        grid->addWidget(new QLabel(QStringLiteral("条件%1").arg(i + 1), d->mainForm), i, 0);
        grid->addWidget(d->tcbFields[i], i, 1);
        grid->addWidget(d->tcbCondition[i], i, 2);
        grid->addWidget(d->tcbvalue[i], i, 3);
        if (i < ConditionRows - 1) {
            d->tcbRelation[i] = combo(QStringLiteral("tcbRelation"), i, false);
            grid->addWidget(d->tcbRelation[i], i, 4);
        }
        // Choosing a field refills the value box of the same row. The row number is captured by
        // value because the loop variable is gone when the signal arrives.
        connect(d->tcbFields[i], &QComboBox::currentIndexChanged, this, [this, i] { SetValueChoices(i); });
    }
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    connect(button("cmdQuery", QStringLiteral("查询")), &QPushButton::clicked, this, &frmSearchBill::QueryBills);
    connect(button("cmdClear", QStringLiteral("清除")), &QPushButton::clicked, this, &frmSearchBill::ClearConditions);
    connect(button("cmdExport", QStringLiteral("导出")), &QPushButton::clicked, this, [this] {
        if (!d->report)
            return;
        // through the dialog seam, as the report window's export asks for its file
        const QString file = tav::askExportWorkbook(this, windowTitle());
        // An empty name means that no file was chosen, so the export ends without a message.
        if (file.isEmpty())
            return;
        if (!ExportTo(file))
            SetData::ShowErrorDescription();
    });
    buttons->addStretch();
    connect(button("cmdExit", QStringLiteral("退出")), &QPushButton::clicked, this, &QWidget::close);
    d->lblCondition = new QLabel(this);
    d->lblCondition->setObjectName(QStringLiteral("lblCondition"));
    d->lblCondition->setWordWrap(true);

    d->viewer = new tav::ReportDisplayViewer(this);
    d->viewer->setObjectName(QStringLiteral("GRDisplayViewer1"));
    connect(d->viewer, &tav::ReportDisplayViewer::doubleClicked, this, [this](int record, const QString&) { LoadBill(record); });
    connect(d->viewer, &tav::ReportDisplayViewer::mouseButton, this,
            [this](Qt::MouseButton b, int, const QString&) {
                if (b == Qt::RightButton)
                    CopyCell();
            });

    auto* box = new QVBoxLayout(this);
    box->addWidget(d->mainForm);
    box->addLayout(buttons);
    box->addWidget(d->lblCondition);
    box->addWidget(d->viewer, 1);
}

// Defined here, where Private is a complete type, as its unique_ptr needs for deletion.
frmSearchBill::~frmSearchBill() = default;

QComboBox* frmSearchBill::FieldBox(int row) const { return row >= 0 && row < ConditionRows ? d->tcbFields[row] : nullptr; }
QComboBox* frmSearchBill::ConditionBox(int row) const { return row >= 0 && row < ConditionRows ? d->tcbCondition[row] : nullptr; }
QComboBox* frmSearchBill::ValueBox(int row) const { return row >= 0 && row < ConditionRows ? d->tcbvalue[row] : nullptr; }
// A relation joins a row to the next one, so there is one fewer of them than rows and the last row
// yields null.
QComboBox* frmSearchBill::RelationBox(int row) const { return row >= 0 && row < ConditionRows - 1 ? d->tcbRelation[row] : nullptr; }
tav::ReportDisplayViewer* frmSearchBill::Viewer() const { return d->viewer; }
tav::Report* frmSearchBill::CurrentReport() const { return d->report.get(); }
tav::RecordSetPtr frmSearchBill::LastResult() const { return d->last; }

// The target bill window, view and key field are taken over on each call, but choices and first
// search are loaded once: showing the window again keeps the user's conditions and rows.
void frmSearchBill::ShowForm(const QString& viewName, QWidget* billForm, const QString& keyField)
{
    d->viewName = viewName;
    d->billForm = billForm;
    d->formName = billForm ? billForm->objectName() : QString();
    d->keyField = keyField;
    setWindowTitle(search_bill::TitleText + u'-' + (billForm ? billForm->windowTitle() : QString()));
    if (!d->loaded) {
        d->loaded = true;
        Form_Load();
    }
    // over the bill it searches for, inside the work area, the keyboard in the first condition
    tav::showHelperWindow(this, billForm, d->tcbFields[0]);
}

// The order matters: LoadSearchChoices sets the cost right and RunSearch the result, and
// BuildReport needs both. The field boxes still stand on their blank entry, so this first search
// carries no conditions.
void frmSearchBill::Form_Load()
{
    LoadSearchChoices();
    RunSearch();
    BuildReport();
    const QString hint = SetData::GetResourceText(search_bill::HintTextId);
    // A text starting with "SID:" is treated like a missing one, and the built-in hint is shown
    // instead.
    d->viewer->setToolTip(hint.isEmpty() || hint.startsWith(QStringLiteral("SID:")) ? search_bill::HintText : hint);
}

void frmSearchBill::LoadSearchChoices()
{
    Helper& h = SharedHelper();
    const DataSetPtr ds = h.ExecuteQuery(QStringLiteral("sp_search_bill_ini"),
                                         {QStringLiteral("modelNo"), d->formName, QStringLiteral("viewName"), d->viewName});
    tav::Err::clear(); // the window opens without choices
    // Yields null when the whole query failed, which fillChoices accepts, so one failure needs no
    // separate handling for each list.
    auto result = [&](const QString& name) { return ds ? ds->GetResult(name) : tav::RecordSetPtr(); };
    d->fields = search_bill::readableFields(result(QStringLiteral("Fields")));
    for (int i = 0; i < ConditionRows; ++i) {
        search_bill::fillChoices(d->tcbFields[i], d->fields, true);
        search_bill::fillChoices(d->tcbCondition[i], result(QStringLiteral("Condition")), true);
        search_bill::fillChoices(d->tcbvalue[i], result(QStringLiteral("value")), false);
        // Filling a box that has no blank entry selects its first item; without this the row would
        // start with a value nobody chose.
        d->tcbvalue[i]->setEditText(QString());
        if (i < ConditionRows - 1)
            search_bill::fillChoices(d->tcbRelation[i], result(QStringLiteral("Relation")), true);
    }
    d->costRight = h.GetCostShowRight(d->formName);
}

QString frmSearchBill::FieldKind(const QString& field) const
{
    return Helper::GetRSValue(d->fields, QStringLiteral("field"), field, QStringLiteral("controltype"));
}

QString frmSearchBill::ValueOf(int row) const
{
    const QComboBox* box = d->tcbvalue[row];
    // a value picked from the list is its code; anything else is the text typed
    const int at = box->findText(box->currentText());
    // With an item "Main" of code 01, picking it gives 01; editing the text to "Mai" matches no
    // item and gives "Mai". An item without a code falls through to its text.
    if (at >= 0 && at == box->currentIndex() && !box->itemData(at).toString().isEmpty())
        return box->itemData(at).toString().trimmed();
    return box->currentText().trimmed();
}

QString frmSearchBill::BuildConditionText() const
{
    QString text;
    for (int i = 0; i < ConditionRows; ++i) {
        const QString field = search_bill::codeOf(d->tcbFields[i]);
        if (field.isEmpty())
            return text;
        if (i == 0) {
            text = field;
        } else {
            const QString relation = search_bill::codeOf(d->tcbRelation[i - 1]);
            text += relation.isEmpty() ? QStringLiteral(" and ") + field : u' ' + relation + u' ' + field;
        }
        const QString op = search_bill::codeOf(d->tcbCondition[i]);
        text += op.isEmpty() ? QStringLiteral(" = ") : u' ' + op + u' ';
        const QString value = ValueOf(i);
        if (FieldKind(field) == u"TDBNumber")
            text += value;
        else if (op == u"like")
            text += QStringLiteral("'%") + value + QStringLiteral("%'");
        else
            text += u'\'' + value + u'\'';
    }
    return text;
}

// Uses the shown texts where the query uses codes, and puts words in place of a blank operator or
// relation: field 部门 with value 一部 and no operator reads "部门 等于 一部". It stops at the first row
// without a field, as BuildConditionDocument does, so label and query cover the same rows.
QString frmSearchBill::ConditionInWords() const
{
    QStringList words;
    for (int i = 0; i < ConditionRows; ++i) {
        if (search_bill::codeOf(d->tcbFields[i]).isEmpty())
            break;
        if (i > 0) {
            const QString relation = d->tcbRelation[i - 1]->currentText().trimmed();
            words << (relation.isEmpty() ? QStringLiteral("并且") : relation);
        }
        const QString op = d->tcbCondition[i]->currentText().trimmed();
        words << d->tcbFields[i]->currentText().trimmed() << (op.isEmpty() ? QStringLiteral("等于") : op)
              << d->tcbvalue[i]->currentText().trimmed();
    }
    return words.join(u' ');
}

// Turns the conditions into XML rows, up to the first row without a field; filled rows after a gap
// are not sent. Blank operators and relations go out blank. With no condition the result is an
// empty string, not an empty document.
QString frmSearchBill::BuildConditionDocument() const
{
    auto rows = tav::RecordSet::create({{QStringLiteral("field"), tav::FieldType::Text},
                                        {QStringLiteral("operator"), tav::FieldType::Text},
                                        {QStringLiteral("value"), tav::FieldType::Text},
                                        {QStringLiteral("relation"), tav::FieldType::Text}});
    for (int i = 0; i < ConditionRows; ++i) {
        const QString field = search_bill::codeOf(d->tcbFields[i]);
        if (field.isEmpty())
            break;
        // A relation is stored with the row it leads into: "dept = 01 or qty > 5" gives (dept, =,
        // 01, blank) and (qty, >, 5, or).
        rows->addRow({field, search_bill::codeOf(d->tcbCondition[i]), ValueOf(i),
                      i == 0 ? QString() : search_bill::codeOf(d->tcbRelation[i - 1])});
    }
    return rows->count() == 0 ? QString() : Helper::RSToXML(rows);
}

// Returns false on failure without touching the last result, so the report can go on fetching from
// it. On success only the record set changes; showing it is left to the caller.
bool frmSearchBill::RunSearch()
{
    d->lblCondition->setText(ConditionInWords());
    const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_search_bill_query"),
        {QStringLiteral("modelNo"), d->formName, QStringLiteral("emplno"), OperatorNo(), QStringLiteral("viewName"),
         d->viewName, QStringLiteral("consql"), BuildConditionDocument()});
    if (!rs) {
        // the server's refusal, with the conditions and the rows shown left as they are
        if (tav::Err::pending())
            SetData::ShowErrorDescription();
        // Cleared after it was shown, so that a later step does not take this error for its own.
        tav::Err::clear();
        return false;
    }
    d->last = rs;
    return true;
}

// Builds the whole report anew, with columns from the last result. Without a result it still gives
// the viewer a report with an empty grid, and columnsBuilt stays false so that QueryBills comes
// back here.
void frmSearchBill::BuildReport()
{
    auto report = std::make_unique<tav::Report>();
    tav::ReportDesign& design = report->design();
    design.fontSize = 9;
    report->insertDetailGrid();
    design.detail.titleHeight = 0.6;
    design.detail.rowHeight = 0.5;
    d->columnsBuilt = d->last != nullptr;
    if (d->last) {
        ReportHelper& rh = SharedReportHelper();
        rh.CreateReportColumnsByRS(*report, d->last, true);
        tav::ReportSection& footer = report->insertReportFooter();
        footer.height = 0.8;
        tav::ReportBox caption;
        caption.name = QStringLiteral("SumCaption");
        caption.text = QStringLiteral("合计：");
        caption.color = QColor(255, 0, 0);
        caption.top = 0.03;
        caption.width = 4.0;
        caption.height = 0.4;
        // Puts the total caption under the first column; a result without columns leaves it
        // unaligned.
        if (!design.detail.columns.isEmpty())
            caption.alignColumn = design.detail.columns.first().name;
        footer.boxes.append(caption);
        // the dictionary's titles, formats, flags and totals, as the report window has them
        rh.ApplyFieldDictionary(*report, d->formName);
        // Comes after the dictionary step, which also sets column flags, so that hiding the cost
        // columns has the last word.
        if (!d->costRight)
            rh.HideCostColumn(*report);
    }
    // The callback looks up d->last on each fetch instead of keeping the record set of this
    // moment; QueryBills relies on that when it only reloads.
    report->onFetchRecord = [this](tav::Report& r) { SharedReportHelper().GRFetchRecordFromRecordset(r, d->last); };
    // The viewer is stopped and pointed at the new report before the assignment below destroys the
    // old one; in the reverse order it would hold a deleted report.
    d->viewer->stop();
    d->viewer->setReport(report.get());
    d->report = std::move(report);
    d->viewer->start();
    // every column as wide as its title and its widest figure, the list scrolling sideways: a bill
    // number or a date cut to "RK00…" tells nothing (the report windows fit their columns the same way)
    if (d->columnsBuilt)
        d->viewer->fitColumns();
}

// Runs the search and shows its rows, keeping the columns of the first successful result. False
// means that the search failed and the list is unchanged.
bool frmSearchBill::QueryBills()
{
    if (!RunSearch())
        return false;
    if (!d->columnsBuilt) {
        // the first search failed: the columns come from the first one that answers
        BuildReport();
        return true;
    }
    if (!d->costRight)
        SharedReportHelper().HideCostColumn(*d->report);
    d->viewer->reload();
    return true;
}

// Index 0 is the blank entry of these boxes. Moving a field box to it also empties that row's
// value list through SetValueChoices. The rows shown stay until the next query.
void frmSearchBill::ClearConditions()
{
    for (int i = 0; i < ConditionRows; ++i) {
        d->tcbFields[i]->setCurrentIndex(0);
        d->tcbCondition[i]->setCurrentIndex(0);
        // Needed for a row whose field was already blank: its index does not change, no signal
        // comes, and typed text would remain.
        d->tcbvalue[i]->setEditText(QString());
        if (i < ConditionRows - 1)
            d->tcbRelation[i]->setCurrentIndex(0);
    }
}

// Offers values that suit the field's control type: date keywords for a date, the server's list
// for a combo field, and an empty list to type into for other kinds or no field.
void frmSearchBill::SetValueChoices(int row)
{
    if (row < 0 || row >= ConditionRows)
        return;
    const QString field = search_bill::codeOf(d->tcbFields[row]);
    const QString kind = FieldKind(field);
    QComboBox* box = d->tcbvalue[row];
    if (kind == u"TDBDate") {
        search_bill::fillChoices(box, Helper::GetDateKeyValues(), false);
    } else if (kind == u"TDBCombo") {
        const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_query_ini"),
            {QStringLiteral("data_field"), field, QStringLiteral("empl_no"), OperatorNo()});
        // A failed lookup is not reported: the list stays empty and the value can still be typed.
        tav::Err::clear();
        search_bill::fillChoices(box, rs, false);
    } else {
        const QSignalBlocker quiet(box);
        box->clear();
    }
    // Drops both the old field's value and the first item that filling the list selects.
    box->setEditText(QString());
}

// Reads the bill number from the report record under the key field given to ShowForm; a blank
// number opens nothing. The search window stays open.
void frmSearchBill::LoadBill(int record)
{
    if (!d->report || !d->billForm || record < 0)
        return;
    const QString billNo = d->report->recordValue(record, d->keyField).toString().trimmed();
    if (!billNo.isEmpty())
        QMetaObject::invokeMethod(d->billForm, "ShowBill", Qt::DirectConnection, Q_ARG(QString, billNo));
}

void frmSearchBill::CopyCell()
{
    QApplication::clipboard()->setText(d->viewer->currentCellText().trimmed());
}

// Writes the current report to a workbook titled like the window. A failed write is recorded as
// the pending error, which the export button then displays; with no report it returns false and
// records nothing.
bool frmSearchBill::ExportTo(const QString& fileName) const
{
    if (!d->report)
        return false;
    const tav::ReportResult r = tav::exportReportXlsx(*d->report, fileName, {}, windowTitle());
    if (!r.ok)
        tav::Err::set(tav::ErrNo::BadName, QStringLiteral("frmSearchBill"), r.error);
    return r.ok;
}

void frmSearchBill::changeEvent(QEvent* event)
{
    // The event also comes when the window loses activation, hence the second test: the help file
    // is set only on becoming active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    QWidget::changeEvent(event);
}

#include "moc_frmSearchBill.cpp"

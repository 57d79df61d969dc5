/*
 * Lets the user put together a condition from rows of field, operator and value, joined by
 * relations. ShowForm loads the choice lists, and picking a field refills the value list of its
 * row. The buttons turn the rows into a readable wording and an XML document, and CallBack passes
 * both to the owner window by method name. Rows are read from the top, and the first one without a
 * field ends the condition. After a button the dialog is only hidden and keeps its lists, while
 * closing it makes the next opening load them anew.
 */
#include "frmAdvanceConditon.h"

#include "DataSet.h"
#include "ErrorState.h"
#include "Helper.h"
#include "HelperCaches.h"
#include "HelperWindow.h"
#include "MessageSeam.h"
#include "OperatorNo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
namespace advance_condition {

// Code (item data) and words (item text) from the rows of rs: column 0 the code, column 1 the words.
void fillChoices(QComboBox* box, const tav::RecordSetPtr& rs, bool emptyFirst)
{
    const QSignalBlocker quiet(box);
    box->clear();
    // The blank entry lets the user choose nothing; codeOf reads it as an empty code.
    if (emptyFirst)
        box->addItem(QString(), QString());
    for (int r = 0; rs && r < rs->count(); ++r) {
        const QString code = rs->value(r, 0).toString();
        // With a single column the code serves as its own words.
        box->addItem(rs->fieldCount() > 1 ? rs->value(r, 1).toString() : code, code);
    }
}

// The report's fields under their captions, a code told from its name column as the report's grid
// tells them ("部门编号" beside "部门"), so that no caption is offered twice for two fields.
void fillFieldChoices(QComboBox* box, const tav::RecordSetPtr& rs)
{
    // Two parallel lists, paired by position when the box is filled, so their length and order
    // must stay equal. A null record set leaves just the blank entry.
    QStringList fields;
    QStringList captions;
    for (int r = 0; rs && r < rs->count(); ++r) {
        fields << rs->value(r, 0).toString().trimmed();
        captions << (rs->fieldCount() > 1 ? rs->value(r, 1).toString().trimmed() : fields.last());
    }
    HelperCaches::TellCodesFromNames(fields, captions);
    // Clearing and filling change the current index, which would otherwise fire SetValueChoices,
    // with a possible server query, for each row being loaded.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QString(), QString());
    for (qsizetype i = 0; i < fields.size(); ++i)
        box->addItem(captions[i], fields[i]);
}

// Gives an empty string for a null box, no selection or a blank entry, so callers need a single
// test for "nothing chosen".
QString codeOf(const QComboBox* box)
{
    return box && box->currentIndex() >= 0 && !box->currentText().isEmpty() ? box->currentData().toString().trimmed()
                                                                             : QString();
}

} // namespace advance_condition
} // namespace

struct frmAdvanceConditon::Private
{
    // Turns null by itself when the owner window is destroyed; CallBack tests it before calling.
    QPointer<QWidget> pForm;
    QString modelNo;
    bool loaded = false;
    // Kept after loading because FieldKind looks up each field's control type here.
    tav::RecordSetPtr fields;
    QComboBox* tcbFields[ConditionRows] = {};
    QComboBox* tcbCondition[ConditionRows] = {};
    QComboBox* tcbvalue[ConditionRows] = {};
    // One fewer than the rows, since a relation joins a row to the one above: entry 0 belongs to
    // row 1.
    QComboBox* tcbRelation[ConditionRows - 1] = {};
};

frmAdvanceConditon::frmAdvanceConditon(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmAdvanceConditon"));
    setWindowTitle(QStringLiteral("高级条件"));
    auto* mainForm = new QWidget(this);
    mainForm->setObjectName(QStringLiteral("mainForm"));
    auto* grid = new QGridLayout(mainForm);
    // Boxes of one column share an object name; the index property tells them apart.
    const auto combo = [mainForm](const char* name, int index, bool editable) {
        auto* box = new QComboBox(mainForm);
        box->setObjectName(QString::fromLatin1(name));
        box->setProperty("index", index);
        box->setEditable(editable);
        box->setMinimumWidth(110);
        return box;
    };
    for (int i = 0; i < ConditionRows; ++i) {
        auto* label = new QLabel(QStringLiteral("查询条件%1").arg(i + 1), mainForm);
        label->setObjectName(QStringLiteral("Label1"));
        grid->addWidget(label, i, 0);
        if (i > 0) {
            d->tcbRelation[i - 1] = combo("tcbRelation", i - 1, false);
            grid->addWidget(d->tcbRelation[i - 1], i, 1);
        }
        d->tcbFields[i] = combo("tcbFields", i, false);
        d->tcbCondition[i] = combo("tcbCondition", i, false);
        // Only the value box is editable, so a value can be typed as well as picked.
        d->tcbvalue[i] = combo("tcbvalue", i, true);
        grid->addWidget(d->tcbFields[i], i, 2);
        grid->addWidget(d->tcbCondition[i], i, 3);
        grid->addWidget(d->tcbvalue[i], i, 4);
        // The row number is captured by value, so each field box refills the value list of its own
        // row.
        connect(d->tcbFields[i], &QComboBox::currentIndexChanged, this, [this, i] { SetValueChoices(i); });
    }
    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    connect(button("cmdClear", QStringLiteral("清除")), &QPushButton::clicked, this, &frmAdvanceConditon::Clear);
    connect(button("cmdOK", QStringLiteral("确定")), &QPushButton::clicked, this, &frmAdvanceConditon::OK);
    connect(button("cmdFilterLocalData", QStringLiteral("筛选本地数据")), &QPushButton::clicked, this,
            &frmAdvanceConditon::FilterLocal);
    auto* box = new QVBoxLayout(this);
    box->addWidget(mainForm);
    box->addLayout(buttons);
}

frmAdvanceConditon::~frmAdvanceConditon() = default;

QComboBox* frmAdvanceConditon::FieldBox(int row) const { return row >= 0 && row < ConditionRows ? d->tcbFields[row] : nullptr; }
QComboBox* frmAdvanceConditon::ConditionBox(int row) const { return row >= 0 && row < ConditionRows ? d->tcbCondition[row] : nullptr; }
QComboBox* frmAdvanceConditon::ValueBox(int row) const { return row >= 0 && row < ConditionRows ? d->tcbvalue[row] : nullptr; }
// Row 0 has nothing above it to be joined to, so the valid rows start at 1 and RelationBox(1)
// gives the first relation box.
QComboBox* frmAdvanceConditon::RelationBox(int row) const { return row >= 1 && row < ConditionRows ? d->tcbRelation[row - 1] : nullptr; }

// Loads the lists when needed and runs the dialog modally. The owner and model number are taken
// over at each opening, while the rows keep what was entered unless the lists are loaded again.
void frmAdvanceConditon::ShowForm(QWidget* pForm, const QString& model_no)
{
    // over the window it serves, which takes the keyboard back whatever the answer
    const tav::DialogOwner owner(this, pForm);
    d->pForm = pForm;
    d->modelNo = model_no;
    // Loaded at the first opening and again after the close box. A dialog opened before the report's
    // first run has no fields to offer (they are recorded by that run): it asks again while it has
    // none, since without a field no row can hold anything to keep.
    if (!d->loaded || !d->fields || d->fields->count() == 0) {
        d->loaded = true;
        LoadConditionChoices();
    }
    // Stops only for a list that arrived empty. If loading failed, fields is null and the dialog
    // still opens, with blank entries alone.
    if (d->fields && d->fields->count() == 0) {
        // an empty list of fields would leave the user guessing: the first run of the report names them
        SharedHelper().ShowMessage(QStringLiteral("report.advance.queryFirst"));
        return;
    }
    tav::dialogs().exec(*this);
}

void frmAdvanceConditon::reject()
{
    // the close box (or Esc) unloads the dialog: no call-back, and the next opening starts anew
    d->loaded = false;
    QDialog::reject();
}

// One server call brings four named results: Fields, Condition, value and Relation. Each row gets
// its own copy of the lists, and whatever was entered before is lost.
void frmAdvanceConditon::LoadConditionChoices()
{
    const DataSetPtr ds = SharedHelper().ExecuteQuery(QStringLiteral("sp_advanceCondition_ini"),
                                                      {QStringLiteral("modelNo"), d->modelNo});
    tav::Err::clear(); // the dialog opens without lists
    // Without a data set each result is null, which the fill functions accept.
    const auto result = [&](const QString& name) { return ds ? ds->GetResult(name) : tav::RecordSetPtr(); };
    d->fields = result(QStringLiteral("Fields"));
    for (int i = 0; i < ConditionRows; ++i) {
        advance_condition::fillFieldChoices(d->tcbFields[i], d->fields);
        advance_condition::fillChoices(d->tcbCondition[i], result(QStringLiteral("Condition")), true);
        advance_condition::fillChoices(d->tcbvalue[i], result(QStringLiteral("value")), false);
        // Filling an empty box makes its first entry current and shows its words, so the text is
        // cleared to start without a value.
        d->tcbvalue[i]->setEditText(QString());
        if (i > 0)
            advance_condition::fillChoices(d->tcbRelation[i - 1], result(QStringLiteral("Relation")), true);
    }
}

// Finds the row whose field column matches and returns its controltype, which decides the value
// list and whether a value is quoted.
QString frmAdvanceConditon::FieldKind(const QString& field) const
{
    return Helper::GetRSValue(d->fields, QStringLiteral("field"), field, QStringLiteral("controltype"));
}

// The row is not checked here; callers must pass one from 0 to ConditionRows - 1.
QString frmAdvanceConditon::ValueOf(int row) const
{
    // An entry counts as picked only if the text still matches the current entry. With "Main
    // store" under code W01 picked, the result is W01; once the text is edited to "Main", no entry
    // matches and "Main" itself is returned. An entry without a code also gives its text.
    const QComboBox* box = d->tcbvalue[row];
    // a value picked from a coded list is its code; anything else is the text typed
    const int at = box->findText(box->currentText());
    if (at >= 0 && at == box->currentIndex() && !box->itemData(at).toString().isEmpty())
        return box->itemData(at).toString().trimmed();
    return box->currentText().trimmed();
}

// Refills the value list to suit the chosen field: date keys for a date, a server list for a
// combo, and an empty box for other kinds or no field.
void frmAdvanceConditon::SetValueChoices(int row)
{
    if (row < 0 || row >= ConditionRows)
        return;
    const QString kind = FieldKind(advance_condition::codeOf(d->tcbFields[row]));
    QComboBox* box = d->tcbvalue[row];
    if (kind == u"TDBDate") {
        advance_condition::fillChoices(box, Helper::GetDateKeyValues(), false);
    } else if (kind == u"TDBCombo") {
        // The list is asked for by field and operator number, so it can differ from one user to
        // another.
        const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_query_ini"), {QStringLiteral("data_field"), advance_condition::codeOf(d->tcbFields[row]),
                                             QStringLiteral("empl_no"), OperatorNo()});
        tav::Err::clear();
        advance_condition::fillChoices(box, rs, false);
    } else {
        const QSignalBlocker quiet(box);
        box->clear();
    }
    // Cleared for each kind, because the old value belonged to the field chosen before.
    box->setEditText(QString());
}

QString frmAdvanceConditon::BuildAdvanceCondition() const
{
    using namespace advance_condition;
    QString s;
    for (int k = 0; k < ConditionRows; ++k) {
        const QString f = codeOf(d->tcbFields[k]);
        if (f.isEmpty())
            break;
        if (k == 0) {
            s = f;
        } else {
            const QString r = codeOf(d->tcbRelation[k - 1]);
            s += r.isEmpty() ? QStringLiteral(" and ") + f : u' ' + r + u' ' + f;
        }
        const QString c = codeOf(d->tcbCondition[k]);
        s += c.isEmpty() ? QStringLiteral(" = ") : u' ' + c + u' ';
        const QString v = ValueOf(k);
        if (FieldKind(f) == u"TDBNumber")
            s += v;
        else if (c == u"like")
            s += QStringLiteral("'%") + v + QStringLiteral("%'");
        else
            s += u'\'' + v + u'\'';
    }
    return s;
}

// Builds the wording shown to the user. Field 部门 with no operator and the value D01 gives
// 【部门等于“D01”】; a second row without a relation is joined by 并且. Values come from ValueOf, so a
// picked entry appears as its code, and numbers stand without quotation marks.
QString frmAdvanceConditon::BuildChineseCondition() const
{
    using namespace advance_condition;
    QString text;
    for (int k = 0; k < ConditionRows; ++k) {
        const QString f = codeOf(d->tcbFields[k]);
        if (f.isEmpty())
            break;
        if (k == 0)
            text = QStringLiteral("【") + d->tcbFields[k]->currentText();
        else if (codeOf(d->tcbRelation[k - 1]).isEmpty())
            text += QStringLiteral("并且【") + d->tcbFields[k]->currentText();
        else
            text += d->tcbRelation[k - 1]->currentText() + QStringLiteral("【") + d->tcbFields[k]->currentText();
        text += codeOf(d->tcbCondition[k]).isEmpty() ? QStringLiteral("等于") : d->tcbCondition[k]->currentText();
        const QString v = ValueOf(k);
        text += FieldKind(f) == u"TDBNumber" ? v : QStringLiteral("“") + v + QStringLiteral("”");
        text += QStringLiteral("】");
    }
    return text;
}

// Turns the rows into the document that both call-backs receive. Unlike the wording, it leaves an
// unchosen operator or relation blank instead of filling in a default.
QString frmAdvanceConditon::BuildConditionDocument() const
{
    using namespace advance_condition;
    auto rows = tav::RecordSet::create({{QStringLiteral("field"), tav::FieldType::Text},
                                        {QStringLiteral("operator"), tav::FieldType::Text},
                                        {QStringLiteral("value"), tav::FieldType::Text},
                                        {QStringLiteral("relation"), tav::FieldType::Text}});
    for (int k = 0; k < ConditionRows; ++k) {
        const QString field = codeOf(d->tcbFields[k]);
        if (field.isEmpty())
            break;
        // The first row has no relation; a later row carries the one that joins it to the row
        // above.
        rows->addRow({field, codeOf(d->tcbCondition[k]), ValueOf(k), k == 0 ? QString() : codeOf(d->tcbRelation[k - 1])});
    }
    // No rows give an empty string rather than a document without rows.
    return rows->count() == 0 ? QString() : Helper::RSToXML(rows);
}

// Hiding ends the modal loop without going through reject, so the loaded lists and the entries are
// still there at the next opening. The owner's method is found by name at run time and must be
// invokable with two QString arguments. The direct connection runs it before this returns, and its
// return value is not collected.
void frmAdvanceConditon::CallBack(const char* method, const QString& chinese, const QString& document)
{
    hide();
    if (d->pForm)
        QMetaObject::invokeMethod(d->pForm, method, Qt::DirectConnection, Q_ARG(QString, chinese), Q_ARG(QString, document));
}

// Hands the condition over to be stored in the owner; the report is not run.
void frmAdvanceConditon::OK()
{
    CallBack("AdvanceConditionCallBack", BuildChineseCondition(), BuildConditionDocument());
}

// Passes the same two texts as OK, but to the method that filters the rows already fetched.
void frmAdvanceConditon::FilterLocal()
{
    CallBack("FilterLocalData", BuildChineseCondition(), BuildConditionDocument());
}

// Empties the rows and tells the owner at once. With no field in row 0 both builders return empty
// strings, so the owner's stored condition is cleared too, and the dialog hides as after OK.
void frmAdvanceConditon::Clear()
{
    for (int i = 0; i < ConditionRows; ++i) {
        const QSignalBlocker keepValueList(d->tcbFields[i]); // the value lists stay as they were
        // Entry 0 is the blank one that the fill functions put first in the field, operator and
        // relation boxes.
        d->tcbFields[i]->setCurrentIndex(0);
        d->tcbCondition[i]->setCurrentIndex(0);
        d->tcbvalue[i]->setEditText(QString());
        if (i > 0)
            d->tcbRelation[i - 1]->setCurrentIndex(0);
    }
    CallBack("AdvanceConditionCallBack", BuildChineseCondition(), BuildConditionDocument());
}

#include "moc_frmAdvanceConditon.cpp"

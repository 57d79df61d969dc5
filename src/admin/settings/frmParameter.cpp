/*
 * Builds a settings dialog from one table of field descriptions and uses that table again to load,
 * check and save it. The constructor builds the controls, then Form_Load fills the lists and the
 * stored values through two stored procedures. OK runs RefuseUnknownChoice, sends what
 * CollectValues gathers in one procedure call, and closes the window only when that call reports
 * no failure. Controls are found by name through the private hash, so the building has to come
 * before the other steps. A combo carries two values, the name as its text and the code as its
 * tag, and the code is what gets saved.
 */
#include "frmParameter.h"

#include "BoundCombo.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "ProgramRestart.h"
#include "SetData.h"
#include "SetDataForms.h"
#include "modMain.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
namespace parameter_window {

// Numbers of the texts that GetResourceText looks up: the first is the Yes/No question after a
// changed company name, the second the plain notice after any other save.
constexpr long kRestartQuestion = 11133;
constexpr long kSavedNotice = 11134;

// Only Combo changes the control that is built, and the casts to BoundCombo rely on it. Text and
// Number both give a plain line edit, so a number travels as the text typed.
enum class Kind { Text, Combo, Number };

// One field: its control, caption, kind, the answer's columns it shows (and, for a combo, the code
// it keeps), whether it is shown, and whether it takes the entry-field feel.
struct Field
{
    // Becomes the object name and the key in the hash. Its form matters too: the prefixes tcb and
    // num let Enter move on, the ending _zero puts the field into the decimals box, and "label"
    // gets a browse button.
    const char* name;
    const char* caption;
    Kind kind;
    const char* shownColumn;
    // Read only for Kind::Combo, so every combo row has to name one; the other kinds leave it
    // null.
    const char* codeColumn;
    bool shown;
    bool feel;
};

// The order here is the order of the rows on the form and the order in which the lists are checked
// on OK. The order of sending is kept apart, in Sent.
const Field Fields[] = {
    {"txtcompany_name", "公司名称", Kind::Text, "company_name", nullptr, true, true},
    {"tcbdept_no", "部门", Kind::Combo, "dept_name", "dept_no", true, true},
    {"phone", "电话", Kind::Text, "phone", nullptr, true, false},
    {"tcbcurrency", "默认收款方式", Kind::Combo, "currency_name", "currency", true, true},
    {"numlog_time", "日志有效时间", Kind::Number, "log_time", nullptr, true, true},
    {"numreturn_date", "有效退货时间", Kind::Number, "return_date", nullptr, true, false},
    {"numright_date", "有效积分时间", Kind::Number, "right_date", nullptr, true, true},
    {"numtimeout", "系统有效延迟", Kind::Number, "timeout", nullptr, true, true},
    {"tcbcheck_Opt", "货品入库是否核算", Kind::Combo, "check_Opt_name", "check_Opt", true, true},
    {"tcbmain_prod", "默认产品类别", Kind::Combo, "main_prod_name", "mian_prod", false, true},
    {"tcbtype", "默认入库模式", Kind::Combo, "type_name", "type", false, true},
    {"label", "标签程序路径", Kind::Text, "label", nullptr, false, false},
    {"txtsavedir", "结存文件目录", Kind::Text, "savedir", nullptr, false, true},
    {"tcbservermode", "服务器模式", Kind::Combo, "mode_name", "mode_no", false, true},
    {"numqty_zero", "数量", Kind::Number, "qty_zero", nullptr, false, true},
    {"numwgt_zero", "重量", Kind::Number, "wgt_zero", nullptr, false, true},
    {"numstonewgt_zero", "石重", Kind::Number, "stonewgt_zero", nullptr, false, true},
    {"numprc_zero", "价格", Kind::Number, "prc_zero", nullptr, false, true},
    {"numtax_zero", "税率", Kind::Number, "tax_zero", nullptr, false, true},
    // the member SMS window's gateway: its messages send the administrator here
    {"txtsms_gateway_url", "短信网关地址", Kind::Text, "sms_gateway_url", nullptr, true, true},
    {"numsms_timeout_seconds", "短信网关应答超时（秒）", Kind::Number, "sms_timeout_seconds", nullptr, true, true},
};

// The values the server takes, in its order, each with the control that holds it.
const std::pair<const char*, const char*> Sent[] = {
    {"company_name", "txtcompany_name"}, {"savedir", "txtsavedir"},       {"currency", "tcbcurrency"},
    {"log_time", "numlog_time"},         {"right_date", "numright_date"}, {"qty_zero", "numqty_zero"},
    {"wgt_zero", "numwgt_zero"},         {"stonewgt_zero", "numstonewgt_zero"}, {"prc_zero", "numprc_zero"},
    {"tax_zero", "numtax_zero"},         {"timeout", "numtimeout"},       {"mode_no", "tcbservermode"},
    {"dept_no", "tcbdept_no"},           {"phone", "phone"},              {"return_date", "numreturn_date"},
    {"main_prod", "tcbmain_prod"},       {"type", "tcbtype"},             {"label", "label"},
    {"check_Opt", "tcbcheck_Opt"},       {"sms_gateway_url", "txtsms_gateway_url"},
    {"sms_timeout_seconds", "numsms_timeout_seconds"},
};

} // namespace parameter_window
} // namespace

struct frmParameter::Private
{
    // The pointers are borrowed: the controls belong to their Qt parents and go with the window.
    QHash<QString, QLineEdit*> fields; // every field by control name (a list combo is a line edit too)
    // The company name as the window opened with it: the one setting the program reads at its start
    // (it titles every box); every other takes effect at once, read by the server or by the window
    // that uses it when it does.
    QString companyAtStart;
    // Gives nullptr for an unknown name, and the callers use the result unchecked. Each control
    // named in Sent must therefore have a row in Fields.
    QLineEdit* field(const char* name) const { return fields.value(QString::fromLatin1(name)); }
};

frmParameter::frmParameter(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmParameter"));
    setWindowTitle(QStringLiteral("参数设置"));
    // The window frees itself once closed, so a caller must not keep its pointer beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();
    Form_Load();
}

frmParameter::~frmParameter() = default;

// Makes one control per row of Fields and registers it under its name. Fields that are not shown
// get real controls as well, so loading and sending need no special case for them.
void frmParameter::BuildLayout()
{
    using namespace parameter_window;
    auto* shownForm = new QFormLayout;
    auto* carried = new QWidget(this);
    carried->setObjectName(QStringLiteral("carried"));
    auto* carriedForm = new QFormLayout(carried);
    auto* decimals = new QGroupBox(QStringLiteral("小数点位数"), carried);
    auto* decimalsForm = new QFormLayout(decimals);
    for (const Field& f : Fields) {
        QWidget* parent = f.shown ? static_cast<QWidget*>(this) : carried;
        QLineEdit* edit = nullptr;
        if (f.kind == Kind::Combo) {
            auto* combo = new tav::BoundCombo(parent);
            // The list shows the column "name" and is bound to the column "code", so the rows
            // delivered for a list need both.
            combo->setListField(QStringLiteral("name"));
            combo->setBoundColumn(QStringLiteral("code"));
            edit = combo;
        } else {
            edit = new QLineEdit(parent);
        }
        edit->setObjectName(QString::fromLatin1(f.name));
        // Hands the feel flag to eventFilter, which sees only the control and not its row in
        // Fields.
        edit->setProperty("entryFeel", f.feel);
        edit->installEventFilter(this);
        d->fields.insert(edit->objectName(), edit);
        const QString caption = QString::fromUtf8(f.caption);
        const QString name = edit->objectName();
        // The first match decides the place: shown fields go to the visible form, then names
        // ending in _zero to the decimals box, then the label path with its button, and the rest
        // to the carried form. So numqty_zero lands among the decimals and tcbtype in the carried
        // form.
        if (f.shown)
            shownForm->addRow(caption, edit);
        else if (name.endsWith(u"_zero"))
            decimalsForm->addRow(caption, edit);
        else if (name == u"label") {
            auto* line = new QHBoxLayout;
            line->addWidget(edit);
            auto* browse = new QPushButton(QStringLiteral("浏览"), carried);
            browse->setAutoDefault(false);
            connect(browse, &QPushButton::clicked, this, [this] {
                QFileDialog picker(this);
                picker.setFileMode(QFileDialog::ExistingFile);
                picker.setNameFilters({QStringLiteral("All Files (*)"), QStringLiteral("Text Files(*.EXE)"),
                                       QStringLiteral("Batch Files (*.bat)")});
                picker.selectNameFilter(QStringLiteral("Text Files(*.EXE)"));
                // The path changes only when the picker was accepted with a file chosen;
                // cancelling keeps the old one.
                if (tav::dialogs().exec(picker) == QDialog::Accepted && !picker.selectedFiles().isEmpty())
                    d->field("label")->setText(QDir::toNativeSeparators(picker.selectedFiles().constFirst()));
            });
            line->addWidget(browse);
            carriedForm->addRow(caption, line);
        } else {
            carriedForm->addRow(caption, edit);
        }
    }
    carriedForm->addRow(decimals);
    // held and sent like the others, but not shown
    carried->setVisible(false);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("cmdok"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cmdcancel"));
    // Buttons in a QDialog are auto-default, so without this Enter in a field could press one of
    // them and save or discard the entries.
    for (QPushButton* b : {ok, cancel})
        b->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { cmdok_Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* root = new QVBoxLayout(this);
    root->addLayout(shownForm);
    root->addWidget(carried);
    root->addLayout(buttons);
}

// Loads the lists first and the values second, each step with its own error handling, so a failure
// of the first does not stop the second.
void frmParameter::Form_Load()
{
    using namespace parameter_window;
    modMain::CurrentForm() = this;
    // the payment method a database without a stored value sends back
    static_cast<tav::BoundCombo*>(d->field("tcbcurrency"))->setTag(QStringLiteral("RMB"));
    try {
        SetData::BindDropDownsFromProcedure(QStringLiteral("sp_parameter_ini"), this);
    } catch (const std::exception&) {
        // the lists stay empty; the values below still show
    }
    // Drops an error the list binding may have left pending, so that it is not taken for one of a
    // later call.
    tav::Err::clear();
    tav::RecordSetPtr rs;
    try {
        rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_parameter_show"));
    } catch (const std::exception&) {
    }
    tav::Err::clear();
    // Without a row the fields stay as they are, and so does companyAtStart. On a first load that
    // is empty, so saving with a company name typed in then asks the restart question.
    if (!rs || rs->isEmpty())
        return;
    // Reads the first row only; NULL becomes an empty text and outer blanks are cut.
    const auto column = [&rs](const char* name) {
        const QVariant v = rs->value(0, QString::fromLatin1(name));
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    d->companyAtStart = column("company_name");
    // A combo takes two columns: tcbdept_no shows dept_name as its text and keeps dept_no as its
    // tag. For tcbcurrency this replaces the tag preset above.
    for (const Field& f : Fields) {
        QLineEdit* edit = d->field(f.name);
        edit->setText(column(f.shownColumn));
        if (f.kind == Kind::Combo)
            static_cast<tav::BoundCombo*>(edit)->setTag(column(f.codeColumn));
    }
}

// Walks Sent and appends name and value in turn, so its 21 pairs give 42 entries. A company name
// typed as " ABC " goes out as "company_name", "ABC".
QVariantList frmParameter::CollectValues() const
{
    QVariantList params;
    for (const auto& [param, control] : parameter_window::Sent) {
        const QLineEdit* edit = d->field(control);
        // The cast tells the two sorts of control apart: a combo gives its tag, the code, and a
        // plain line edit its text.
        const auto* combo = qobject_cast<const tav::BoundCombo*>(edit);
        params << QString::fromLatin1(param) << (combo ? combo->tag() : edit->text()).trimmed();
    }
    return params;
}

// A shown list whose text names none of its rows: a name typed wrong, which would otherwise be
// saved as the last code chosen (or none) without a word. The field is named and takes the focus.
bool frmParameter::RefuseUnknownChoice()
{
    using namespace parameter_window;
    for (const Field& f : Fields) {
        // Hidden lists are passed over, since the user could neither see nor correct them.
        if (f.kind != Kind::Combo || !f.shown)
            continue;
        auto* combo = static_cast<tav::BoundCombo*>(d->field(f.name));
        const QString typed = combo->text().trimmed();
        // Three cases pass: an empty text, a text with a row selected, and a list without rows.
        // The last keeps saving possible when the lists could not be loaded, as there is nothing
        // to compare with.
        if (typed.isEmpty() || combo->selectedRow() >= 0 || combo->rowCount() == 0)
            continue;
        if (QByteArrayView(f.name) == "tcbdept_no")
            SharedHelper().ShowErrorMessage(QStringLiteral("parameter.dept.notExists"), {typed});
        else
            SharedHelper().ShowErrorMessage(QStringLiteral("parameter.choice.notInList"),
                                            {QString::fromUtf8(f.caption), typed});
        combo->setFocus();
        // Stops at the first list that fails, so one OK shows at most one such message; true means
        // the save is refused.
        return true;
    }
    return false;
}

bool frmParameter::cmdok_Click()
{
    if (RefuseUnknownChoice())
        return false;
    // Cleared before the call so that an error found pending afterwards belongs to this call.
    tav::Err::clear();
    tav::RecordSetPtr answer;
    QString failure;
    try {
        // A failure can arrive in two ways, as an exception or as a pending error without one.
        // Both end up in `failure`, and an empty text there counts as success.
        answer = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_parameter_changeset"), CollectValues());
        if (tav::Err::pending())
            failure = tav::Err::current().description;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    tav::Err::clear();
    // a refused change is no change: no restart is offered for it
    if (!failure.isEmpty()) {
        SetData::ShowErrorDescription(failure);
        return false;
    }
    // a log-in again is offered only for what the program reads at its start
    if (d->field("txtcompany_name")->text().trimmed() == d->companyAtStart) {
        // Both names are compared without outer blanks, so "ABC " against "ABC" counts as
        // unchanged and brings only this notice.
        tav::dialogs().message({tav::MsgIcon::Information, tav::MsgButtons::Ok, SetData::MessageTitle(),
                                SetData::GetResourceText(parameter_window::kSavedNotice)});
        close();
        return true;
    }
    const tav::MsgReply reply = tav::dialogs().message({tav::MsgIcon::Question, tav::MsgButtons::YesNo,
                                                        SetData::MessageTitle(),
                                                        SetData::GetResourceText(parameter_window::kRestartQuestion)});
    // Closes on either answer, because the values are stored by now. The answer sits in a local
    // variable, and no member is touched after the close.
    close();
    if (reply == tav::MsgReply::Yes)
        RestartThroughStartUp();
    return true;
}

bool frmParameter::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    const QString name = edit->objectName();
    const bool feel = edit->property("entryFeel").toBool();
    // Needs the feel flag as well as the prefix: numlog_time moves on with Enter, numreturn_date
    // does not because its flag is off, and txtcompany_name is only highlighted.
    const bool enterMovesOn = feel && (name.startsWith(u"tcb") || name.startsWith(u"num"));
    switch (event->type()) {
    case QEvent::FocusIn:
        if (feel)
            SetData::HighlightOnFocus(edit);
        break;
    case QEvent::FocusOut:
        if (feel)
            SetData::RestoreOnLostFocus(edit);
        break;
    case QEvent::KeyPress:
        // Returning true ends the key press here, so the field itself no longer receives it. The
        // focus events above go on to the control, which still needs them.
        if (enterMovesOn && SetData::EnterToTab(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_frmParameter.cpp"

/*
 * Builds a small settings dialog from one table of text fields plus a check box, and moves their
 * contents to and from an INI file. The table drives it: BuildLayout makes one editor per entry,
 * and Form_Load and cmdSure_Click find those editors again by object name to read or write the
 * matching key. The path is fixed at construction, so loading and saving use the same file. An
 * event filter on the editors shows the help, tidies the parity and handles the Enter key.
 */
#include "frmBalanceSet.h"

#include "IniFile.h"
#include "MessageSeam.h"
#include "SetData.h"
#include "SetDataForms.h"
#include "modMain.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
namespace balance_set {

const QString Section = QStringLiteral("Set");
const QString FileName = QStringLiteral("BalanceSet.ini");

// One text field: its control name, key, caption, default and the help shown while it has the focus.
struct FieldSpec
{
    // Becomes the editor's object name, by which loading and saving find it again; a name that
    // differs there would be skipped silently.
    const char* name;
    const char* key;
    const char* caption;
    const char* initial;
    // Null for a field without help; the help label is then empty while that field has the focus.
    const char* help;
};

// The order gives the rows of the form and must match the targets array in BuildLayout, which is
// filled by position.
const FieldSpec Fields[] = {
    {"txtCommPart", "CommPart", "通讯端口", "1", " 可以设置成从     1 到 16 的任     何数，但不能     打开一个并不     存在的端口。"},
    {"txtBaudRate", "BaudRate", "波特率值", "9600",
     " 设置串行端口传   输和接收数据时   的波特率，设定   值必须在110和    256000之间"},
    {"txtParity", "Parity", "奇偶校验", "N",
     "设定值：          E 偶数(Even)     M 标记(Mark)     N 缺省(Default)  None             O 奇数(Odd)      S 空格(Space)"},
    {"txtDataBit", "DataBit", "数据位数", "8", "合法的数据位设置值为：               4 5 6 7 8"},
    {"txtStopBit", "StopBit", "停止位数", "1", "合法的停止位设置值为：             1   1.5   2"},
    {"txtSendStr", "SendStr", "确认字符", "", nullptr},
};

// Falls back to the folder of the executable while the run state names no program folder.
QString programFolder()
{
    const QString folder = modMain::State().ProgramFolder;
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

} // namespace balance_set
} // namespace

frmBalanceSet::frmBalanceSet(QWidget* parent) : frmBalanceSet(balance_set::programFolder(), parent) {}

frmBalanceSet::frmBalanceSet(const QString& folder, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint),
      path_(QDir(folder).filePath(balance_set::FileName))
{
    setObjectName(QStringLiteral("frmBalanceSet"));
    setWindowTitle(QStringLiteral("电子秤设置"));
    // The dialog is deleted once it closes, so it has to be created with new and no pointer to it
    // may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // The controls must exist before Form_Load, which looks them up and sets the check box.
    BuildLayout();
    Form_Load();
}

frmBalanceSet::~frmBalanceSet() = default;

void frmBalanceSet::BuildLayout()
{
    auto* form = new QFormLayout;
    // One slot per entry of Fields, in the same order: the third entry, txtParity, lands in
    // txtParity_. A new entry needs a slot here too, or the loop writes past the end.
    QLineEdit** targets[] = {&txtCommPart_, &txtBaudRate_, &txtParity_, &txtDataBit_, &txtStopBit_, &txtSendStr_};
    int i = 0;
    for (const balance_set::FieldSpec& f : balance_set::Fields) {
        auto* edit = new QLineEdit(QString::fromUtf8(f.initial), this);
        edit->setObjectName(QString::fromLatin1(f.name));
        // The help travels with the editor as a dynamic property, so the event filter needs no
        // lookup in the table.
        edit->setProperty("helpText", f.help ? QString::fromUtf8(f.help) : QString());
        edit->installEventFilter(this);
        form->addRow(QString::fromUtf8(f.caption), edit);
        *targets[i++] = edit;
    }
    AutoAccept_ = new QCheckBox(QStringLiteral("自动接收数据"), this);
    AutoAccept_->setObjectName(QStringLiteral("AutoAccept"));
    form->addRow(QString(), AutoAccept_);

    Info_ = new QLabel(this);
    Info_->setObjectName(QStringLiteral("Info"));
    Info_->setWordWrap(true);
    // Room for eight Chinese characters plus 8 pixels; longer help wraps, and the window keeps its
    // width whichever text is shown.
    Info_->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("设置串行端口传输")) + 8);
    Info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* fields = new QHBoxLayout;
    fields->addLayout(form);
    fields->addWidget(Info_);

    auto* sure = new QPushButton(QStringLiteral("确定"), this);
    sure->setObjectName(QStringLiteral("cmdSure"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // In a dialog, push buttons are auto-default and would answer Enter; here Enter in a field
    // goes to the event filter instead.
    sure->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(sure, &QPushButton::clicked, this, [this] { cmdSure_Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sure);
    buttons->addWidget(cancel);

    auto* root = new QVBoxLayout(this);
    root->addLayout(fields);
    root->addLayout(buttons);
}

void frmBalanceSet::Form_Load()
{
    // Without a file the fields keep their defaults; a key missing from a file gives an empty field.
    if (!QFileInfo::exists(path_))
        return;
    tav::IniFile ini;
    ini.load(path_);
    for (const balance_set::FieldSpec& f : balance_set::Fields) {
        if (auto* edit = findChild<QLineEdit*>(QString::fromLatin1(f.name)))
            edit->setText(ini.value(balance_set::Section, QString::fromLatin1(f.key)).trimmed());
    }
    // Only "1" ticks the box; "0", other text or a missing key leaves it clear.
    AutoAccept_->setChecked(ini.value(balance_set::Section, QStringLiteral("AutoAccept")).trimmed() == u"1");
}

void frmBalanceSet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Giving the port the focus also brings up its help through the event filter.
    txtCommPart_->setFocus();
}

bool frmBalanceSet::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        SetData::HighlightOnFocus(edit);
        Info_->setText(edit->property("helpText").toString());
        break;
    case QEvent::FocusOut:
        SetData::RestoreOnLostFocus(edit);
        Info_->clear();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The parity is kept as one upper-case letter: each key first tidies what was typed before it.
        if (edit == txtParity_ && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            edit->setText(edit->text().trimmed().toUpper());
        // Runs after the tidying, so "e" followed by Enter is already "E" when the key is handled.
        // A handled key stops here and does not reach the editor.
        if (SetData::EnterToTab(key))
            return true;
        break;
    }
    default:
        break;
    }
    // Focus events are passed on as well, since the editor needs them for its cursor.
    return QDialog::eventFilter(watched, event);
}

bool frmBalanceSet::cmdSure_Click()
{
    tav::IniFile ini;
    // The present contents are loaded first, so the seven keys are set on top of them and not into
    // an empty file.
    if (QFileInfo::exists(path_))
        ini.load(path_);
    for (const balance_set::FieldSpec& f : balance_set::Fields) {
        if (auto* edit = findChild<QLineEdit*>(QString::fromLatin1(f.name)))
            ini.setValue(balance_set::Section, QString::fromLatin1(f.key), edit->text().trimmed());
    }
    ini.setValue(balance_set::Section, QStringLiteral("AutoAccept"),
                 AutoAccept_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    tav::MessageBoxRequest box;
    box.title = SetData::MessageTitle();
    if (!ini.save(path_)) {
        // a settings file that was not written is never reported as saved
        box.icon = tav::MsgIcon::Critical;
        box.text = QStringLiteral("设置保存失败：无法写入文件%1！").arg(QDir::toNativeSeparators(path_));
        tav::dialogs().message(box);
        return false;
    }
    box.icon = tav::MsgIcon::Information;
    box.text = QStringLiteral("设置保存成功！");
    tav::dialogs().message(box);
    accept();
    return true;
}

#include "moc_frmBalanceSet.cpp"

#include "frmCheckUser.h"

#include "PlainEntryFilter.h"

#include "DataAccessor.h"
#include "EntryBehaviour.h"
#include "HelperWindow.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>

namespace {
constexpr long kNoMatch = 52001;

// An employee as a message names him: his number and, where the client may read it, his name.
QString EmployeeNamed(const QString& emplNo)
{
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select empl_name from tbEmployee where empl_no = $1"), false, {emplNo});
    const QString name = rs && rs->count() ? rs->value(0, 0).toString().trimmed() : QString();
    tav::Err::clear();
    return name.isEmpty() ? emplNo : emplNo + QStringLiteral("（") + name + QStringLiteral("）");
}

constexpr long kNoRight = 52002;
constexpr long kFailed = 52003;
} // namespace

struct frmCheckUser::Private
{
    QLabel* lblWhat = nullptr;
    QLineEdit* txtUserNo = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* sure = nullptr;
    QPushButton* cancel = nullptr;
    std::function<void(int top)> place; // the boxes and buttons from `top` down
    // what the open dialog asks for, and whether it was given
    QString model;
    QString right;
    std::optional<QString> billNo;
    QString who; // who may authorise the bill asked for
    bool granted = false;
};

frmCheckUser::frmCheckUser(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmCheckUser"));
    setWindowTitle(QStringLiteral("主管授权"));
    setFixedSize(267, 179);
    setFont(QFont(QStringLiteral("Tahoma")));

    // what the supervisor approves, above the boxes; the dialog grows by its height when it is given
    d->lblWhat = new QLabel(this);
    d->lblWhat->setObjectName(QStringLiteral("lblWhat"));
    d->lblWhat->setWordWrap(true);
    d->lblWhat->setTextFormat(Qt::PlainText);
    d->lblWhat->hide();

    const struct
    {
        const char* name;
        const char* caption;
    } rows[] = {{"txtUserNo", "用户编号"}, {"txtPassword", "密码"}};
    QLineEdit* boxes[2] = {};
    QLabel* labels[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(QString::fromUtf8(rows[i].caption), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        labels[i] = label;
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(rows[i].name));
        box->setMaxLength(16);
        box->installEventFilter(new PlainEntryFilter(box));
        boxes[i] = box;
    }
    d->txtUserNo = boxes[0];
    d->txtPassword = boxes[1];
    d->txtPassword->setEchoMode(QLineEdit::Password);
    d->txtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // nothing typed into the password box is ever shown, copied or dragged out of it
    d->txtPassword->setContextMenuPolicy(Qt::NoContextMenu);
    d->txtPassword->setDragEnabled(false);
    // Enter in the password box confirms (this filter sees the key before the box's own Enter-moves-on)
    d->txtPassword->installEventFilter(this);

    d->sure = new QPushButton(QStringLiteral("确定"), this);
    d->sure->setObjectName(QStringLiteral("cmdsure"));
    d->cancel = new QPushButton(QStringLiteral("取消"), this);
    d->cancel->setObjectName(QStringLiteral("cmdCancel1"));
    // The keyboard stays in the two boxes (Tab goes between them, Enter in 密码 confirms, Esc cancels):
    // no key meant for a box ever presses a button or is lost on one.
    for (QPushButton* b : {d->sure, d->cancel}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // 确定 asks for the supervisor typed
    connect(d->sure, &QPushButton::clicked, this, &frmCheckUser::Confirm);
    connect(d->cancel, &QPushButton::clicked, this, &frmCheckUser::reject);
    setTabOrder(d->txtUserNo, d->txtPassword);

    d->place = [this, labels](int top) {
        for (int i = 0; i < 2; ++i) {
            labels[i]->setGeometry(24, top + i * 40, 72, 21);
            (i ? d->txtPassword : d->txtUserNo)->setGeometry(100, top + i * 40, 140, 21);
        }
        d->sure->setGeometry(64, top + 92, 75, 25);
        d->cancel->setGeometry(152, top + 92, 75, 25);
    };
    d->place(36);
}

frmCheckUser::~frmCheckUser() = default;

frmCheckUser& frmCheckUser::instance()
{
    static QPointer<frmCheckUser> dialog;
    if (!dialog)
        dialog = new frmCheckUser;
    return *dialog;
}

bool frmCheckUser::CheckUserAuth(const QString& parent_Model_No, const QString& right_type, const QString& what,
                                 QWidget* owner)
{
    return Ask(parent_Model_No, right_type, nullptr, what, owner);
}

bool frmCheckUser::CheckBillAuth(const QString& parent_Model_No, const QString& billNo, const QString& what,
                                 QWidget* owner, const QString& who)
{
    // the server answers every flag alike for a bill: whether the authorisation was given
    return Ask(parent_Model_No, QStringLiteral("allow_edit"), &billNo, what, owner, who);
}

bool frmCheckUser::Ask(const QString& parent_Model_No, const QString& right_type, const QString* billNo,
                       const QString& what, QWidget* owner, const QString& who)
{
    frmCheckUser& dialog = instance();
    // over the window it authorises for, which takes the keyboard back whatever the answer
    const tav::DialogOwner owned(&dialog, owner);
    dialog.ShowWhat(what.trimmed());
    dialog.d->model = parent_Model_No;
    dialog.d->right = right_type;
    dialog.d->billNo = billNo ? std::optional<QString>(*billNo) : std::nullopt;
    dialog.d->who = who;
    dialog.d->granted = false;
    tav::dialogs().exec(dialog);
    const bool result = dialog.d->granted && dialog.result() == QDialog::Accepted;
    dialog.d->granted = false;
    dialog.d->txtUserNo->clear();
    dialog.d->txtPassword->clear();
    return result;
}

void frmCheckUser::Confirm()
{
    const Answer answer = Authorise(d->model, d->right, d->billNo ? &*d->billNo : nullptr);
    if (answer == Answer::Granted) {
        d->granted = true;
        d->txtPassword->clear();
        accept();
        return;
    }
    if (answer == Answer::Failed) {
        reject();
        return;
    }
    // refused: the dialog stays, emptied, for the next supervisor
    d->txtUserNo->clear();
    d->txtPassword->clear();
    d->txtUserNo->setFocus(Qt::OtherFocusReason);
}

frmCheckUser::Answer frmCheckUser::Authorise(const QString& parent_Model_No, const QString& right_type,
                                             const QString* billNo)
{
    const QString user = d->txtUserNo->text().trimmed();
    if (user.isEmpty())
        return Answer::Failed;
    Helper& helper = SharedHelper();
    try {
        // right_name asks the server to grant the right it answers to this session for the action
        QVariantList params{QStringLiteral("empl_no"), user, QStringLiteral("password"), d->txtPassword->text().trimmed(),
                            QStringLiteral("model_no"), parent_Model_No, QStringLiteral("right_name"), right_type};
        if (billNo)
            params << QStringLiteral("for_bill") << 1 << QStringLiteral("bill_no") << billNo->trimmed();
        const auto rs = helper.ExecuteQueryWithParamArray(QStringLiteral("sp_userRight_check"), params);
        if (!rs) {
            // the server's refusal in its words (a bill not saved, the bill's own clerk); else ours
            const bool refused = tav::Err::pending() && !tav::Err::current().hint.isEmpty()
                                 && !tav::Err::current().description.isEmpty();
            if (refused)
                helper.ShowMessage(tav::Err::current().description);
            else
                helper.ShowLocalMessage(kFailed);
            tav::Err::clear();
            return refused ? Answer::Refused : Answer::Failed;
        }
        if (rs->count() == 0) {
            helper.ShowLocalMessage(kNoMatch);
            return Answer::Refused;
        }
        const int column = rs->fieldIndex(right_type);
        if (column < 0) {
            helper.ShowLocalMessage(kFailed);
            return Answer::Failed;
        }
        const QVariant v = rs->value(0, column);
        if (!v.isNull() && v.toInt() == 0) {
            if (billNo) {
                // the refusal is about the supervisor typed, not the clerk at the keyboard: he is named,
                // with who may authorise instead
                helper.ShowMessage(QStringLiteral("billAuth.refused"), {EmployeeNamed(user), d->who});
            } else {
                helper.ShowLocalMessage(kNoRight);
            }
            return Answer::Refused;
        }
        return Answer::Granted;
    } catch (const std::exception&) {
        helper.ShowLocalMessage(kFailed);
        return Answer::Failed;
    }
}

void frmCheckUser::ShowWhat(const QString& what)
{
    constexpr int width = 267;
    constexpr int wideWidth = 400;
    if (what.isEmpty()) {
        d->lblWhat->hide();
        d->lblWhat->clear();
        setFixedSize(width, 179);
        d->place(36);
        return;
    }
    d->lblWhat->setText(what);
    d->lblWhat->setFixedWidth(wideWidth - 48);
    const int textHeight = d->lblWhat->heightForWidth(wideWidth - 48);
    d->lblWhat->setGeometry(24, 16, wideWidth - 48, textHeight);
    d->lblWhat->show();
    const int top = 16 + textHeight + 16;
    setFixedSize(wideWidth, top + 143);
    d->place(top);
}

void frmCheckUser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // every opening starts empty with the focus in the user number, whatever had it when it last closed
    d->txtUserNo->clear();
    d->txtPassword->clear();
    d->txtUserNo->setFocus(Qt::OtherFocusReason);
}

bool frmCheckUser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->txtPassword && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Confirm();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmCheckUser::reject()
{
    d->txtUserNo->clear();
    d->txtPassword->clear();
    QDialog::reject();
}


#include "moc_frmCheckUser.cpp"

#include "frmCheckUser.h"

#include "PlainEntryFilter.h"

#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
constexpr long kNoMatch = 52001;
constexpr long kNoRight = 52002;
constexpr long kFailed = 52003;
} // namespace

struct frmCheckUser::Private
{
    QLineEdit* txtUserNo = nullptr;
    QLineEdit* txtPassword = nullptr;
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

    const struct
    {
        const char* name;
        const char* caption;
        int y;
    } rows[] = {{"txtUserNo", "用户编号", 36}, {"txtPassword", "密码", 76}};
    QLineEdit* boxes[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(QString::fromUtf8(rows[i].caption), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setGeometry(24, rows[i].y, 72, 21);
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(rows[i].name));
        box->setGeometry(100, rows[i].y, 140, 21);
        box->setMaxLength(16);
        box->installEventFilter(new PlainEntryFilter(box));
        boxes[i] = box;
    }
    d->txtUserNo = boxes[0];
    d->txtPassword = boxes[1];
    d->txtPassword->setEchoMode(QLineEdit::Password);
    d->txtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    auto* sure = new QPushButton(QStringLiteral("确定"), this);
    sure->setObjectName(QStringLiteral("cmdsure"));
    sure->setGeometry(64, 128, 75, 25);
    sure->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel1"));
    cancel->setGeometry(152, 128, 75, 25);
    cancel->setAutoDefault(false);
    // 确定 hides the dialog and keeps what was typed
    connect(sure, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &frmCheckUser::reject);
    setTabOrder(d->txtUserNo, d->txtPassword);
    setTabOrder(d->txtPassword, sure);
}

frmCheckUser::~frmCheckUser() = default;

frmCheckUser& frmCheckUser::instance()
{
    static QPointer<frmCheckUser> dialog;
    if (!dialog)
        dialog = new frmCheckUser;
    return *dialog;
}

bool frmCheckUser::CheckUserAuth(const QString& parent_Model_No, const QString& right_type)
{
    return Ask(parent_Model_No, right_type, nullptr);
}

bool frmCheckUser::CheckBillAuth(const QString& parent_Model_No, const QString& billNo)
{
    // the server answers every flag alike for a bill: whether the authorisation was given
    return Ask(parent_Model_No, QStringLiteral("allow_edit"), &billNo);
}

bool frmCheckUser::Ask(const QString& parent_Model_No, const QString& right_type, const QString* billNo)
{
    frmCheckUser& dialog = instance();
    const bool sure = tav::dialogs().exec(dialog) == QDialog::Accepted;
    const bool result = sure && dialog.Authorise(parent_Model_No, right_type, billNo);
    dialog.d->txtUserNo->clear();
    dialog.d->txtPassword->clear();
    return result;
}

bool frmCheckUser::Authorise(const QString& parent_Model_No, const QString& right_type, const QString* billNo)
{
    const QString user = d->txtUserNo->text().trimmed();
    if (user.isEmpty())
        return false;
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
            return false;
        }
        if (rs->count() == 0) {
            helper.ShowLocalMessage(kNoMatch);
            return false;
        }
        const int column = rs->fieldIndex(right_type);
        if (column < 0) {
            helper.ShowLocalMessage(kFailed);
            return false;
        }
        const QVariant v = rs->value(0, column);
        if (!v.isNull() && v.toInt() == 0) {
            helper.ShowLocalMessage(kNoRight);
            return false;
        }
        return true;
    } catch (const std::exception&) {
        helper.ShowLocalMessage(kFailed);
        return false;
    }
}

void frmCheckUser::reject()
{
    d->txtUserNo->clear();
    d->txtPassword->clear();
    QDialog::reject();
}


#include "moc_frmCheckUser.cpp"

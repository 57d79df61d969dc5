/*
 * Changes the operator's password through a small dialog with one box for the old password and two
 * for the new one. The constructor builds the boxes, and showEvent registers the dialog as the
 * current form. Sure then asks the server to verify the old password, compares the new entries
 * locally and sends the change. A step that does not succeed returns early and leaves the dialog
 * open, so it is accepted only after the server confirms the change.
 */
#include "frmPassword.h"

#include "PlainEntryFilter.h"

#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "RunState.h"
#include "SetData.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr long kOldWrong = 31001;
constexpr long kNewDiffer = 31002;
constexpr long kChanged = 31003;
constexpr long kChangeFailed = 31004;

// The two new-password boxes share one object name, so the index property, 0 or 1, tells them
// apart.
QLineEdit* passwordBox(QWidget* parent, const char* name, int index, int y)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setProperty("index", index);
    box->setGeometry(96, y, 140, 21);
    box->setMaxLength(16);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return box;
}

void focusSelected(QLineEdit* box)
{
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}
} // namespace

struct frmPassword::Private
{
    QLineEdit* oldBox = nullptr;
    QLineEdit* newBox[2] = {nullptr, nullptr};
};

frmPassword::frmPassword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("修改密码"));
    setFixedSize(267, 149);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(8, 4, 251, 104);
    d->oldBox = passwordBox(frame, "txtOldUser_password", 0, 14);
    d->newBox[0] = passwordBox(frame, "txtNewUser_password", 0, 44);
    d->newBox[1] = passwordBox(frame, "txtNewUser_password", 1, 74);
    const QString captions[] = {QStringLiteral("原密码"), QStringLiteral("新密码"), QStringLiteral("确认新密码")};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(captions[i], frame);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        // Rows are 30 pixels apart to line up with the boxes: the third label sits at 14 + 30 * 2
        // = 74, the y given to the confirmation box.
        label->setGeometry(12, 14 + 30 * i, 80, 21);
    }
    auto* sure = new QPushButton(QStringLiteral("确定"), this);
    sure->setObjectName(QStringLiteral("cmdsure"));
    sure->setGeometry(96, 116, 75, 25);
    // Without auto-default, Enter in a password box does not press this button through the dialog.
    sure->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setGeometry(180, 116, 75, 25);
    cancel->setAutoDefault(false);
    connect(sure, &QPushButton::clicked, this, &frmPassword::Sure);
    connect(cancel, &QPushButton::clicked, this, &frmPassword::reject);

    setTabOrder(d->oldBox, d->newBox[0]);
    setTabOrder(d->newBox[0], d->newBox[1]);
    setTabOrder(d->newBox[1], sure);
    for (QLineEdit* box : {d->oldBox, d->newBox[0], d->newBox[1]}) {
        box->clear();
        box->installEventFilter(new PlainEntryFilter(box));
    }
}

frmPassword::~frmPassword() = default;

void frmPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    modMain::CurrentForm() = this;
    // The zero timer sets the focus once control is back in the event loop, after the show has
    // been handled; with this as context it is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this] { d->oldBox->setFocus(Qt::ActiveWindowFocusReason); });
}

void frmPassword::Sure()
{
    Helper& helper = SharedHelper();
    // boxes are trimmed when they lose the focus; the last one typed may still have it
    for (QLineEdit* box : {d->oldBox, d->newBox[0], d->newBox[1]})
        box->setText(box->text().trimmed());

    const QString oldPassword = d->oldBox->text();
    const auto verified = helper.ExecuteQueryWithParamArray(
        QStringLiteral("sp_password_verify"),
        {QStringLiteral("user_id"), OperatorNo(), QStringLiteral("password"), oldPassword});
    if (!verified || verified->count() == 0) {
        // no answer: the server's refusal (an ended session, say) is shown, never a success
        if (tav::Err::pending())
            SetData::ShowErrorDescription();
        return;
    }
    // Only -1 counts as a match; 0 and even 1 are refused.
    if (verified->value(0, QStringLiteral("password_ok")).toInt() != -1) {
        helper.ShowLocalMessage(kOldWrong);
        focusSelected(d->oldBox);
        return;
    }
    // Both entries are already trimmed, so "abc " and "abc" agree, while a difference in case does
    // not.
    if (d->newBox[0]->text() != d->newBox[1]->text()) {
        helper.ShowLocalMessage(kNewDiffer);
        focusSelected(d->newBox[0]);
        return;
    }
    // The entries are equal here, so testing one covers both; two entries of blanks were trimmed
    // to nothing and end here.
    if (d->newBox[1]->text().isEmpty()) {
        helper.ShowMessage(QStringLiteral("main.password.empty"));
        focusSelected(d->newBox[0]);
        return;
    }
    // The old password goes along again, from the copy taken before verification, so both calls
    // carry the same text.
    const auto changed = helper.ExecuteQueryWithParamArray(
        QStringLiteral("sp_password_change"), {QStringLiteral("user_id"), OperatorNo(), QStringLiteral("password"),
                                               d->newBox[1]->text(), QStringLiteral("old_password"), oldPassword});
    if (changed && changed->count() > 0 && changed->value(0, QStringLiteral("ok")).toInt() == -1) {
        helper.ShowLocalMessage(kChanged);
        accept();
        return;
    }
    // A missing answer, an empty one and an ok other than -1 all end here, with the entries kept
    // for another try.
    helper.ShowLocalMessage(kChangeFailed);
}


#include "moc_frmPassword.cpp"

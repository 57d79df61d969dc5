/*
 * Lets the user gather phone numbers, write a text and send it through the SMS gateway, and stores
 * the gateway account. Query fills the list with members, PhoneList joins the marked ones with the
 * typed numbers, and Send reads the account and gateway settings afresh before it starts the
 * request. The answer arrives later in Replied or Failed, and the send button stays disabled from
 * an accepted send until then. Server calls made through callServer report errors as text, so each
 * caller decides what to show.
 */
#include "frmSendMsg.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundLabel.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "FieldFlowLayout.h"
#include "FormHelper.h"
#include "Helper.h"
#include "SetData.h"
#include "SmsGateway.h"
#include "SmsProtocol.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString SendMsgForm = QStringLiteral("frmSendMsg");
constexpr int DefaultTimeoutSeconds = 30;

// Calls a procedure and gives its answer, or the server's text in *failure.
DataSetPtr callServer(const QString& proc, const QVariantList& params, QString* failure)
{
    // An error left pending by earlier work would otherwise be taken for this call's failure.
    tav::Err::clear();
    DataSetPtr ds;
    try {
        // A failure can arrive in two ways, as a null answer with a pending error or as a thrown
        // DbError; both end as text in *failure. A null answer without a pending error leaves
        // *failure untouched, so callers must also cope with an empty text.
        ds = SharedDataAccessor()->ExecuteProcedure(proc, params);
        if (!ds && tav::Err::pending())
            *failure = tav::Err::current().description;
    } catch (const tav::DbError& e) {
        *failure = e.info().description;
    }
    tav::Err::clear();
    return ds;
}

// The gateway's address and timeout, read from the system parameters at each send.
void gatewaySettings(QString* url, int* timeoutSeconds)
{
    *timeoutSeconds = DefaultTimeoutSeconds;
    // When the query fails or has no "smsGatewayUrl" row, *url keeps the caller's value. Send
    // passes in an empty string, which SmsGateway::Send then refuses as no address. A timeout that
    // is no positive number, such as "abc" or "0", leaves the default of 30 seconds.
    const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_params_query"));
    tav::Err::clear();
    for (int r = 0; rs && r < rs->count(); ++r) {
        const QString key = rs->value(r, QStringLiteral("key_id")).toString().trimmed();
        const QString value = rs->value(r, QStringLiteral("key_value")).toString().trimmed();
        if (key.compare(QLatin1String("smsGatewayUrl"), Qt::CaseInsensitive) == 0)
            *url = value;
        else if (key.compare(QLatin1String("smsTimeoutSeconds"), Qt::CaseInsensitive) == 0 && value.toInt() > 0)
            *timeoutSeconds = value.toInt();
    }
}

} // namespace

// The gateway object is a child of the window and goes with it. Both of its signals are connected
// here once, so a send needs no connecting of its own.
frmSendMsg::frmSendMsg(QWidget* parent) : QWidget(parent), gateway_(new SmsGateway(this))
{
    setObjectName(SendMsgForm);
    setWindowTitle(QStringLiteral("会员短信"));
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();
    connect(gateway_, &SmsGateway::replied, this, &frmSendMsg::Replied);
    connect(gateway_, &SmsGateway::failed, this, &frmSendMsg::Failed);
    Form_Load();
}

frmSendMsg::~frmSendMsg() = default;

void frmSendMsg::BuildLayout()
{
    QVBoxLayout* body = tav::scrollBody(this);

    auto* conditions = new QHBoxLayout;
    // The order counts: Query reads combos_[0] as the level and combos_[1] as the department.
    const std::pair<const char*, const char*> comboFields[] = {{"vip_level_no", "vip_level_name"}, {"dept_no", "dept_no"}};
    for (int i = 0; i < 2; ++i) {
        auto* c = tav::createEntry<tav::BoundCombo>(this, "tcbData", i, QString::fromLatin1(comboFields[i].first));
        combos_ << c;
        conditions->addWidget(new tav::BoundLabel(QString::fromLatin1(comboFields[i].second), this));
        conditions->addWidget(c, 1);
    }
    auto* query = tav::BoundButton::create(this, "cmdQuery", QStringLiteral("Query"));
    conditions->addWidget(query);
    body->addLayout(conditions);

    auto* middle = new QHBoxLayout;
    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    middle->addWidget(list1_, 1);
    auto* listButtons = new QVBoxLayout;
    auto* selectAll = tav::BoundButton::create(this, "Cmdselectall", QStringLiteral("SelectAll"));
    auto* noSelect = tav::BoundButton::create(this, "cmdnoselect", QStringLiteral("NoSelectAll"));
    auto* del = tav::BoundButton::create(this, "cmddel", QStringLiteral("Del"));
    auto* clear = tav::BoundButton::create(this, "cmdClear", QStringLiteral("Clear"));
    for (QWidget* b : {static_cast<QWidget*>(selectAll), static_cast<QWidget*>(noSelect), static_cast<QWidget*>(del),
                       static_cast<QWidget*>(clear)})
        listButtons->addWidget(b);
    listButtons->addStretch();
    middle->addLayout(listButtons);
    body->addLayout(middle, 1);

    auto* typed = new QHBoxLayout;
    text3_ = tav::createEntry<tav::BoundText>(this, "Text3", -1, QString());
    text3_->setEnterMovesOn(false);
    auto* hint = new QLabel(QStringLiteral("手动输入的号码请用") + QStringLiteral("分号隔开"), this);
    hint->setObjectName(QStringLiteral("Label4"));
    hint->setStyleSheet(QStringLiteral("color: red"));
    typed->addWidget(text3_, 1);
    typed->addWidget(hint);
    body->addLayout(typed);

    auto* frame1 = new tav::BoundContainer(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setCaption(QStringLiteral("SendMsgInfo"));
    auto* frame1Layout = new QVBoxLayout(frame1);
    text1_ = new QPlainTextEdit(frame1);
    text1_->setObjectName(QStringLiteral("Text1"));
    // a text message has no use for a tab character: Tab moves on to the send date, as in every field
    text1_->setTabChangesFocus(true);
    frame1Layout->addWidget(text1_);
    body->addWidget(frame1, 1);

    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(new tav::BoundLabel(QStringLiteral("SendData"), this));
    datedate_ = tav::createEntry<tav::BoundDate>(this, "datedate", -1, QString());
    sendRow->addWidget(datedate_);
    sendRow->addStretch();
    auto* send = tav::BoundButton::create(this, "cmdSend", QStringLiteral("Send"));
    auto* accSet = tav::BoundButton::create(this, "cmdAccSet", QStringLiteral("AccountConfig"));
    auto* exit = tav::BoundButton::create(this, "cmdExit", QStringLiteral("Exit"));
    for (QWidget* b : {static_cast<QWidget*>(send), static_cast<QWidget*>(accSet), static_cast<QWidget*>(exit)})
        sendRow->addWidget(b);
    body->addLayout(sendRow);

    frame2_ = new tav::BoundContainer(this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    frame2_->setCaption(QStringLiteral("AccountInfo"));
    auto* flow = new tav::FieldFlowLayout(frame2_);
    // Makes one captioned text box inside frame2_ and returns it, so the three account boxes are
    // built alike.
    auto box = [this, flow](const char* name, const char* caption) {
        auto* t = tav::createEntry<tav::BoundText>(frame2_, name, -1, QString());
        t->setEnterMovesOn(false);
        flow->addPair(new tav::BoundLabel(QString::fromLatin1(caption), frame2_), t);
        return t;
    };
    txtUserID_ = box("txtUserID", "UserID");
    txtAccount_ = box("txtAccount", "Account");
    txtPassword_ = box("txtPassword", "PassWord");
    txtPassword_->setEchoMode(QLineEdit::Password);
    auto* update = tav::BoundButton::create(frame2_, "cmdUpdate", QStringLiteral("Update"));
    auto* closeFrame = tav::BoundButton::create(frame2_, "cmdClose", QStringLiteral("Close"));
    // These rows hold a button only, so no label is given.
    flow->addPair(nullptr, update);
    flow->addPair(nullptr, closeFrame);
    body->addWidget(frame2_);

    connect(query, &QAbstractButton::clicked, this, [this] { Query(); });
    connect(selectAll, &QAbstractButton::clicked, this, [this] { SelectAll(true); });
    connect(noSelect, &QAbstractButton::clicked, this, [this] { SelectAll(false); });
    connect(del, &QAbstractButton::clicked, this, [this] { DeleteCurrent(); });
    connect(clear, &QAbstractButton::clicked, this, [this] { ClearList(); });
    connect(send, &QAbstractButton::clicked, this, [this] { Send(); });
    connect(accSet, &QAbstractButton::clicked, this, [this] { ToggleAccountFrame(); });
    connect(exit, &QAbstractButton::clicked, this, [this] { close(); });
    connect(update, &QAbstractButton::clicked, this, [this] { UpdateAccount(); });
    connect(closeFrame, &QAbstractButton::clicked, this, [this] {
        frame2_->setVisible(false);
        frame2_->setEnabled(false);
    });
}

void frmSendMsg::Form_Load()
{
    SharedFormHelper().FormatForm(this, false);
    SharedFormHelper().QueryDropDownDataToForm(this);
    tav::Err::clear();
    frame2_->setVisible(false);
    frame2_->setEnabled(false);
    // This comes after FormatForm, so that the number box, the message text and the list can be
    // used whatever state the formatting left them in.
    for (QWidget* w : {static_cast<QWidget*>(text3_), static_cast<QWidget*>(text1_), static_cast<QWidget*>(list1_)})
        w->setEnabled(true);
    text3_->setReadOnly(false);
    text1_->setReadOnly(false);
    // A disabled parent disables its children in Qt, so enabling text1_ has no effect while its
    // frame is disabled.
    if (QWidget* frame1 = findChild<QWidget*>(QStringLiteral("Frame1")))
        frame1->setEnabled(true);
    datedate_->setValue(QDateTime(QDate::currentDate(), QTime()));
}

tav::BoundCombo* frmSendMsg::Combo(int index) const
{
    return combos_.value(index);
}

QPushButton* frmSendMsg::SendButton() const
{
    // The lookup goes by object name, which must stay the one given in BuildLayout: Send, Replied
    // and Failed use the result without a null test.
    return findChild<QPushButton*>(QStringLiteral("cmdSend"));
}

void frmSendMsg::Query()
{
    // Emptied before the server is asked, so a failed query leaves an empty list and earlier marks
    // are gone in either case.
    list1_->clear();
    QString failure;
    // The values sent are the combos' tags, not the texts they show.
    const DataSetPtr ds = callServer(QStringLiteral("sp_Vip_get"),
                                     {QStringLiteral("vip_level_no"), combos_[0]->tag().trimmed(),
                                      QStringLiteral("dept_no"), combos_[1]->tag().trimmed()},
                                     &failure);
    if (!ds) {
        if (!failure.isEmpty())
            SharedHelper().ShowErrorMessage(failure);
        return;
    }
    const tav::RecordSetPtr rs = ds->GetResult(QStringLiteral("result"));
    tav::Err::clear();
    // Members without a mobile number are left out. Numbers are not compared with each other, so
    // two members sharing one number get a row each.
    for (int r = 0; rs && r < rs->count(); ++r) {
        const QString mobile = rs->value(r, QStringLiteral("mobile_phone")).toString().trimmed();
        if (mobile.isEmpty())
            continue;
        // PhoneList takes the number back out of this text, so it must stay in front of the first
        // ":".
        auto* item = new QListWidgetItem(mobile + QLatin1Char(':') + rs->value(r, QStringLiteral("vip_name")).toString().trimmed(),
                                         list1_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Rows start unmarked, so no listed member is sent a message until the user marks him.
        item->setCheckState(Qt::Unchecked);
    }
}

void frmSendMsg::SelectAll(bool marked)
{
    for (int i = 0; i < list1_->count(); ++i)
        list1_->item(i)->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
}

void frmSendMsg::DeleteCurrent()
{
    // Deleting a QListWidgetItem also takes it out of its list. This is the row with the cursor,
    // whatever is marked; with no current row the pointer is null and nothing happens.
    delete list1_->currentItem();
}

void frmSendMsg::ClearList()
{
    list1_->clear();
}

QString frmSendMsg::PhoneList() const
{
    QList<sms::ListedNumber> listed;
    for (int i = 0; i < list1_->count(); ++i) {
        const QListWidgetItem* item = list1_->item(i);
        // Everything before the first ":" is the number, so "123:Li:A" gives "123" even though the
        // name holds a colon. Unmarked rows are passed on too, and NumberList leaves them out.
        listed << sms::ListedNumber{item->text().section(QLatin1Char(':'), 0, 0), item->checkState() == Qt::Checked};
    }
    return sms::NumberList(listed, text3_->text());
}

void frmSendMsg::Send()
{
    // Tested before the server is asked. It also means that a false from SmsGateway::Send further
    // down can only come from the address, which is what the message there says.
    if (gateway_->IsBusy())
        return;
    // The account in use is the one stored now: an update made meanwhile counts at once. It is asked
    // for this request only and not kept once the request is written.
    QString failure;
    const DataSetPtr ds = callServer(QStringLiteral("sp_msgset_send"), {}, &failure);
    const tav::RecordSetPtr rs = ds ? ds->GetResult(QStringLiteral("result")) : nullptr;
    tav::Err::clear();
    // A missing result set stops the send, with the server's text or, if there is none, a general
    // message key. A result set without rows does not: the request then goes out with empty
    // account values.
    if (!rs) {
        SharedHelper().ShowErrorMessage(failure.isEmpty() ? QStringLiteral("sendmsg.send.UnkownError") : failure);
        return;
    }
    sms::Account account;
    if (rs->count() > 0) {
        account.userId = rs->value(0, QStringLiteral("user_id")).toString().trimmed();
        account.account = rs->value(0, QStringLiteral("account")).toString().trimmed();
        // The query carries the digest in upper case, whatever case the column holds.
        account.passwordMd5 = rs->value(0, QStringLiteral("password_md5")).toString().trimmed().toUpper();
    }
    QString url;
    int timeout = DefaultTimeoutSeconds;
    gatewaySettings(&url, &timeout);
    // a line break of the text box is sent as the gateway knows it, CR LF
    QString message = text1_->toPlainText();
    // The first replacement brings every break to a single LF, the second makes each one CR LF:
    // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc". With the second alone, an existing CR
    // LF would turn into CR CR LF.
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (!gateway_->Send(url, sms::SendQuery(account, PhoneList(), message), timeout)) {
        SharedHelper().ShowErrorMessage(QStringLiteral("sendmsg.gateway.invalid"));
        return;
    }
    // Disabled only after the request was accepted, as Replied and Failed are the places that
    // enable it again. They cannot run before this line, because the result comes through the
    // event queue of this same thread.
    SendButton()->setEnabled(false);
}

void frmSendMsg::Replied(const QString& body)
{
    SendButton()->setEnabled(true);
    // An empty key means the gateway did answer, but with nothing ReplyKey knows; no message is
    // shown then, and only sendEnded tells of it.
    const QString key = sms::ReplyKey(body);
    emit sendEnded(key, false);
    if (!key.isEmpty())
        SharedHelper().ShowMessage(key);
}

void frmSendMsg::Failed(const QString& error)
{
    SendButton()->setEnabled(true);
    // The second argument sets this case apart from an unknown reply, which also carries an empty
    // key but with false.
    emit sendEnded(QString(), true);
    SharedHelper().ShowErrorMessage(error);
}

void frmSendMsg::ToggleAccountFrame()
{
    // One flag drives both settings, so the frame is enabled exactly when it is shown.
    const bool show = !frame2_->isVisible();
    frame2_->setVisible(show);
    frame2_->setEnabled(show);
}

void frmSendMsg::UpdateAccount()
{
    // All three values are required together, so a change of the password alone still needs the
    // user id and account typed again. The texts are not trimmed, so a box holding only spaces
    // counts as filled.
    if (txtPassword_->text().isEmpty() || txtAccount_->text().isEmpty() || txtUserID_->text().isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("sendmsge.accountupdate.NoAccpt"));
        return;
    }
    QString failure;
    // The password goes to the procedure as typed, with no digest made here; Send later reads the
    // stored one from the column password_md5.
    const DataSetPtr ds = callServer(QStringLiteral("sp_msgset_save"),
                                     {QStringLiteral("user_id"), txtUserID_->text(), QStringLiteral("account"),
                                      txtAccount_->text(), QStringLiteral("password"), txtPassword_->text()},
                                     &failure);
    // After a failure the frame stays open with its contents, so the user can correct them and try
    // again.
    if (!ds) {
        SharedHelper().ShowErrorMessage(failure.isEmpty() ? QStringLiteral("sendmsg.send.UnkownError") : failure);
        return;
    }
    // the boxes never keep what was typed, so the account is not left on the screen
    for (tav::BoundText* t : {txtUserID_, txtAccount_, txtPassword_})
        t->clear();
    SetData::ShowInfo(QStringLiteral("修改成功！"));
    frame2_->setVisible(false);
    frame2_->setEnabled(false);
}

bool frmSendMsg::event(QEvent* e)
{
    // Runs each time the window becomes active, since another window may have set a help file of
    // its own meanwhile.
    if (e->type() == QEvent::WindowActivate)
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    return QWidget::event(e);
}

void frmSendMsg::closeEvent(QCloseEvent* event)
{
    // The tab is removed while the window still exists; WA_DeleteOnClose destroys it once the
    // close is accepted. A reply still on its way is then dropped by the gateway's QPointer test.
    SharedFormHelper().RemoveTab(this);
    QWidget::closeEvent(event);
}

#include "moc_frmSendMsg.cpp"

#pragma once
// Text messages to members: the members of a grade and a shop that have a mobile number are listed,
// the user marks some, may type further numbers, writes the text and sends it through the SMS gateway.
// The send runs while the window stays usable; the send button waits for the answer or the timeout.
// The gateway's account is replaced from the account frame and is never shown; each send reads the
// account in use from the server.

#include <QWidget>

class QListWidget;
class QPlainTextEdit;
class QPushButton;
class SmsGateway;

namespace tav {
class BoundCombo;
class BoundContainer;
class BoundDate;
class BoundText;
} // namespace tav

class frmSendMsg : public QWidget
{
    Q_OBJECT

public:
    explicit frmSendMsg(QWidget* parent = nullptr);
    ~frmSendMsg() override;

    // The steps behind the buttons.
    void Query();
    void SelectAll(bool marked);
    void DeleteCurrent();
    void ClearList();
    void Send();
    void ToggleAccountFrame();
    void UpdateAccount();

    // The number list that Send would send now.
    QString PhoneList() const;

    QListWidget* List1() const { return list1_; }
    tav::BoundText* Text3() const { return text3_; }
    QPlainTextEdit* Text1() const { return text1_; }
    tav::BoundCombo* Combo(int index) const;
    tav::BoundContainer* AccountFrame() const { return frame2_; }
    tav::BoundText* UserIdBox() const { return txtUserID_; }
    tav::BoundText* AccountBox() const { return txtAccount_; }
    tav::BoundText* PasswordBox() const { return txtPassword_; }
    QPushButton* SendButton() const;
    SmsGateway* Gateway() const { return gateway_; }

signals:
    // A send ended: with the reply's message key ("" when the reply says nothing known), or failed.
    void sendEnded(const QString& key, bool failed);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void Form_Load();
    void Replied(const QString& body);
    void Failed(const QString& error);

    QList<tav::BoundCombo*> combos_;
    QListWidget* list1_ = nullptr;
    tav::BoundText* text3_ = nullptr;
    QPlainTextEdit* text1_ = nullptr;
    tav::BoundDate* datedate_ = nullptr;
    tav::BoundContainer* frame2_ = nullptr;
    tav::BoundText* txtUserID_ = nullptr;
    tav::BoundText* txtAccount_ = nullptr;
    tav::BoundText* txtPassword_ = nullptr;
    SmsGateway* gateway_ = nullptr;
};

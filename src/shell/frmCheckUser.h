#pragma once
// A second employee (a shop supervisor) authorises one action the logged-in user may lack a right
// for, by typing his own user number and password. The server compares the password and answers
// the supervisor's rights on the module; a right he holds is granted to this session for the
// action.

#include <QDialog>
#include <memory>

class frmCheckUser : public QDialog
{
    Q_OBJECT
public:
    ~frmCheckUser() override;

    // Shows the dialog modally over `owner` (the window the authorisation is for, which takes the
    // keyboard back when it closes); true only when the typed employee exists with that password and
    // his role holds right_type (a rights column such as "allow_data") on parent_Model_No (a form name).
    // `what` tells the supervisor what he approves (shown above the boxes when given). A supervisor
    // refused (unknown, wrong password, without the right) is told why and the dialog stays open,
    // emptied, for the next one; Cancel, closing it or an empty user number gives false.
    static bool CheckUserAuth(const QString& parent_Model_No, const QString& right_type,
                              const QString& what = QString(), QWidget* owner = nullptr);
    // The authorisation of the saved selling bill billNo of form parent_Model_No, whose lines go below
    // the selling policy: the server decides who may give it (not the bill's own staff; someone who
    // may set the selling policy of its department) and keeps it for the bill as its lines now stand,
    // for its next check. `what` names the bill and the lines he approves; `who` says who may give it,
    // and a supervisor refused is told so by his number and name with it. True when it was given.
    static bool CheckBillAuth(const QString& parent_Model_No, const QString& billNo, const QString& what = QString(),
                              QWidget* owner = nullptr, const QString& who = QString());

    // The one dialog every call uses.
    static frmCheckUser& instance();

public slots:
    void reject() override; // Cancel or closing: what was typed is discarded

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frmCheckUser(QWidget* parent = nullptr);
    enum class Answer { Granted, Refused, Failed };
    static bool Ask(const QString& parent_Model_No, const QString& right_type, const QString* billNo,
                    const QString& what, QWidget* owner, const QString& who = QString());
    // 确定 (or Enter in 密码): the supervisor typed is asked for; a refused one leaves the dialog open
    void Confirm();
    Answer Authorise(const QString& parent_Model_No, const QString& right_type, const QString* billNo);
    void ShowWhat(const QString& what);
    struct Private;
    std::unique_ptr<Private> d;
};

#pragma once
// Every message box, input box and modal dialog of the program goes through this seam: the program
// shows real Qt dialogs, tests install a recorder that answers scripted replies and lists what was shown.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace tav {

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgReply { Ok, Cancel, Yes, No, Retry };

struct MessageBoxRequest
{
    MsgIcon icon = MsgIcon::Information;
    MsgButtons buttons = MsgButtons::Ok;
    QString title;
    QString text;
};

class DialogSeam
{
public:
    virtual ~DialogSeam() = default;
    virtual MsgReply message(const MessageBoxRequest& req) = 0;
    // nullopt when cancelled
    virtual std::optional<QString> input(const QString& title, const QString& prompt, const QString& initial) = 0;
    // Runs a modal dialog; gives its result code (QDialog::Accepted / Rejected).
    virtual int exec(QDialog& dialog) = 0;
};

DialogSeam& dialogs();
// The workbook a list is exported to, asked through the seam (a save dialog named "ExportFile" for
// Excel files, the list's name offered as the file's, "report.xlsx" without one); empty when the user
// cancels.
QString askExportWorkbook(QWidget* parent, const QString& name = {});
// Installs a seam; the previous one is given back so a test can restore it.
std::unique_ptr<DialogSeam> setDialogs(std::unique_ptr<DialogSeam> seam);

// Shows real Qt boxes when a widget application runs, and writes to standard error otherwise.
class QtDialogSeam : public DialogSeam
{
public:
    MsgReply message(const MessageBoxRequest& req) override;
    std::optional<QString> input(const QString& title, const QString& prompt, const QString& initial) override;
    int exec(QDialog& dialog) override;
};

// For tests: records every box and answers from a queue of replies (the first button when empty).
class RecordingDialogs : public DialogSeam
{
public:
    struct Shown
    {
        MessageBoxRequest request;
        MsgReply reply;
    };
    std::vector<Shown> shown;
    std::deque<MsgReply> replies;
    std::deque<std::optional<QString>> inputs;
    std::deque<int> dialogResults;
    // A user's hands on the next modal dialogs: the dialog is shown (not modal) and handed to the
    // action, which types and clicks in it as a user does; its result is what the dialog was closed
    // with, Rejected when the action left it open. Taken before dialogResults.
    std::deque<std::function<void(QDialog&)>> dialogActions;
    QStringList dialogsShown; // object names of modal dialogs
    // A desktop's window manager activates the window below a closed dialog a moment later: with this
    // set, no window is active between a handed dialog's close and that activation, and what the
    // program queued meanwhile runs in that gap, as it does on a desktop.
    bool activationGap = false;
    // A desktop's message box takes the keyboard from the window it was opened over (a bill, or a
    // dialog over it) and the desktop gives it back to that window when the box closes: with this
    // set, each message is shown as a box over the active window that has the keyboard while it is
    // open (closed at once, the reply taken from the queue), with the gap above when that is set.
    bool messagesTakeKeyboard = false;

    MsgReply message(const MessageBoxRequest& req) override;
    std::optional<QString> input(const QString& title, const QString& prompt, const QString& initial) override;
    int exec(QDialog& dialog) override;

    QStringList texts() const;
    void clear();
};

// Installs a RecordingDialogs for the lifetime of the guard.
class ScopedRecordingDialogs
{
public:
    ScopedRecordingDialogs();
    ~ScopedRecordingDialogs();
    RecordingDialogs& operator*() { return *rec_; }
    RecordingDialogs* operator->() { return rec_; }

private:
    RecordingDialogs* rec_;
    std::unique_ptr<DialogSeam> previous_;
};

} // namespace tav

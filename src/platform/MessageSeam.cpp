#include "MessageSeam.h"

#include <QApplication>
#include <QPointer>
#include <QDialog>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <cstdio>

namespace tav {
namespace {
std::unique_ptr<DialogSeam>& current()
{
    static std::unique_ptr<DialogSeam> seam = std::make_unique<QtDialogSeam>();
    return seam;
}

MsgReply firstButton(MsgButtons b)
{
    switch (b) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgReply::Yes;
    case MsgButtons::RetryCancel:
        return MsgReply::Retry;
    default:
        return MsgReply::Ok;
    }
}

bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// The window a box or a dialog opened without an owner serves: the one the user works in now.
QWidget* servedWindow(const QWidget* besides = nullptr)
{
    QWidget* active = QApplication::activeWindow();
    return active && active != besides ? active : nullptr;
}
} // namespace

DialogSeam& dialogs() { return *current(); }

std::unique_ptr<DialogSeam> setDialogs(std::unique_ptr<DialogSeam> seam)
{
    auto old = std::move(current());
    current() = seam ? std::move(seam) : std::make_unique<QtDialogSeam>();
    return old;
}

MsgReply QtDialogSeam::message(const MessageBoxRequest& req)
{
    if (!haveWidgets()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(req.title), qPrintable(req.text));
        return firstButton(req.buttons);
    }
    // owned by the window the user works in, which takes the keyboard back when it closes
    QMessageBox box(servedWindow());
    box.setWindowTitle(req.title);
    box.setText(req.text);
    switch (req.icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (req.buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MsgButtons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel: return MsgReply::Cancel;
    case QMessageBox::Yes: return MsgReply::Yes;
    case QMessageBox::No: return MsgReply::No;
    case QMessageBox::Retry: return MsgReply::Retry;
    default: return MsgReply::Ok;
    }
}

std::optional<QString> QtDialogSeam::input(const QString& title, const QString& prompt, const QString& initial)
{
    if (!haveWidgets())
        return std::nullopt;
    bool ok = false;
    const QString text = QInputDialog::getText(servedWindow(), title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

int QtDialogSeam::exec(QDialog& dialog)
{
    // A dialog opened without an owner belongs, while it is open, to the window the user works in:
    // that window is the one the desktop gives the keyboard back to when it closes.
    QWidget* owner = dialog.parentWidget() ? nullptr : servedWindow(&dialog);
    if (owner)
        dialog.setParent(owner, dialog.windowFlags() | Qt::Window);
    const QPointer<QDialog> alive(&dialog);
    const int result = dialog.exec();
    if (owner && alive && alive->parentWidget() == owner)
        alive->setParent(nullptr, alive->windowFlags());
    return result;
}

MsgReply RecordingDialogs::message(const MessageBoxRequest& req)
{
    MsgReply r = firstButton(req.buttons);
    if (!replies.empty()) {
        r = replies.front();
        replies.pop_front();
    }
    shown.push_back({req, r});
    if (messagesTakeKeyboard && haveWidgets()) {
        const QPointer<QWidget> below = servedWindow();
        QMessageBox box(below);
        box.setWindowTitle(req.title);
        box.setText(req.text);
        box.show();
        box.activateWindow();
        // the desktop deactivates the window below before it activates the box
        if (activationGap)
            QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&box);
        QApplication::processEvents();
        box.hide();
        if (activationGap) {
            QApplication::setActiveWindow(nullptr);
            // the desktop activates the window below the box, unless the program activated
            // another one meanwhile
            QTimer::singleShot(0, qApp, [below] {
                // what the program asked of the desktop meanwhile arrives first
                QApplication::processEvents();
                // a window closed meanwhile hands on to the one it stood over
                QWidget* to = below;
                while (to && !to->isVisible())
                    to = to->parentWidget() ? to->parentWidget()->window() : nullptr;
                if (to && !QApplication::activeWindow())
                    QApplication::setActiveWindow(to);
            });
        } else if (below && below->isVisible()) {
            QApplication::setActiveWindow(below);
        }
    }
    return r;
}

std::optional<QString> RecordingDialogs::input(const QString& title, const QString& prompt, const QString& initial)
{
    shown.push_back({MessageBoxRequest{MsgIcon::None, MsgButtons::OkCancel, title, prompt}, MsgReply::Ok});
    if (inputs.empty())
        return initial;
    auto v = inputs.front();
    inputs.pop_front();
    return v;
}

int RecordingDialogs::exec(QDialog& dialog)
{
    dialogsShown << dialog.objectName();
    if (!dialogActions.empty()) {
        const auto action = std::move(dialogActions.front());
        dialogActions.pop_front();
        const QPointer<QWidget> below = QApplication::activeWindow();
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        // A dialog that closes itself for good (a window deleted on close) is gone after the action:
        // what it ended with is kept as it finishes, never read from the dialog afterwards.
        const QPointer<QDialog> alive(&dialog);
        int ended = QDialog::Rejected;
        const QMetaObject::Connection finished =
            QObject::connect(&dialog, &QDialog::finished, [&ended](int result) { ended = result; });
        action(dialog);
        if (alive && dialog.isVisible()) {
            dialog.hide();
            dialog.setResult(QDialog::Rejected);
        }
        if (activationGap) {
            // closed: no window is active until the window below is activated, after what the
            // program queued meanwhile
            QApplication::setActiveWindow(nullptr);
            QTimer::singleShot(0, qApp, [below] {
                if (below && below->isVisible())
                    QApplication::setActiveWindow(below);
            });
        } else {
            QApplication::processEvents();
        }
        if (!alive)
            return ended;
        QObject::disconnect(finished);
        return dialog.result();
    }
    if (dialogResults.empty())
        return QDialog::Rejected;
    const int r = dialogResults.front();
    dialogResults.pop_front();
    return r;
}

QStringList RecordingDialogs::texts() const
{
    QStringList out;
    for (const auto& s : shown)
        out << s.request.text;
    return out;
}

void RecordingDialogs::clear()
{
    shown.clear();
    replies.clear();
    inputs.clear();
    dialogResults.clear();
    dialogActions.clear();
    dialogsShown.clear();
}

ScopedRecordingDialogs::ScopedRecordingDialogs()
{
    auto rec = std::make_unique<RecordingDialogs>();
    rec_ = rec.get();
    previous_ = setDialogs(std::move(rec));
}

ScopedRecordingDialogs::~ScopedRecordingDialogs() { setDialogs(std::move(previous_)); }

QString askExportWorkbook(QWidget* parent, const QString& name)
{
    // a name offered as a file name: no folder separators, no characters file systems refuse
    QString offered = name.trimmed();
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    offered.replace(unsafe, QStringLiteral("_"));
    if (offered.isEmpty() || offered.startsWith(u'.'))
        offered = QStringLiteral("report");
    QFileDialog files(parent, QStringLiteral("导出"), QString(), QStringLiteral("Excel (*.xlsx)"));
    files.setObjectName(QStringLiteral("ExportFile"));
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setDefaultSuffix(QStringLiteral("xlsx"));
    files.selectFile(offered + QStringLiteral(".xlsx"));
    if (dialogs().exec(files) != QDialog::Accepted || files.selectedFiles().isEmpty())
        return {};
    return files.selectedFiles().first();
}

} // namespace tav

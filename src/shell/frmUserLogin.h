#pragma once
// The login window the start-up shows before the main window. While it loads, and again when the
// login is pressed, it compares the program's revision with the "exe" row of the update table and
// forces the update when the database holds another program (a newer one, or an older one after a
// withdrawal). It takes a user number and a password, which the server checks
// (the password never comes back), and fills the logged-in user's state. Three failed attempts end
// the program. Two looks: the built-in picture, or a skin described by skin/set.ini in the program
// folder.

#include <QDialog>
#include <memory>

class frmUserLogin : public QDialog
{
    Q_OBJECT
public:
    enum class Result { None, LoggedIn, Cancelled, Failed, UpdateForced };

    explicit frmUserLogin(QWidget* parent = nullptr);
    ~frmUserLogin() override;

    // The window's loading: the version check, empty boxes, the skin. False when the program must
    // end because the database holds another version and the updater was started. When the update of
    // that very upload failed before (or the updater cannot start), the failure is shown and only a
    // user with the upload right may log in.
    bool Load();
    bool UpdateFailed() const;
    Result Outcome() const;
    short FailedAttempts() const;
    bool SkinApplied() const;

    // True when the file can be opened for reading.
    static bool FileCheck(const QString& fileName);

    // Log in with the boxes of the look in use (the login button and Enter in the password box).
    void Login();

public slots:
    void reject() override; // cancelling, Escape, or closing the window in any other way

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // False when the updater was started and the program must end; pressed: at the login button.
    bool CheckProgramVersion(bool pressed);
    void ApplySkinLayout();
    bool CheckLogin(const QString& userId, const QString& password);
    void EndRefusedSession();
    void OpenConfig();
    struct Private;
    std::unique_ptr<Private> d;
};

#pragma once
// The logged-in user changes his own password: the old one once, the new one twice. The server
// checks the old password and refuses an empty new one; the dialog never reads a stored password.

#include <QDialog>
#include <memory>

class frmPassword : public QDialog
{
    Q_OBJECT
public:
    explicit frmPassword(QWidget* parent = nullptr);
    ~frmPassword() override;

    // OK: the three checks, then the change; the dialog closes only when the server stored it.
    void Sure();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

#pragma once
// The scale port settings "电子秤设置": port, baud rate, parity, data bits, stop bits, a confirmation string
// and automatic reception, kept in the plain INI file BalanceSet.ini (section "Set") of the program folder.
// The window reads the file when it opens and writes the seven keys on OK; the main window's scale input
// keeps settings of its own.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

class frmBalanceSet : public QDialog
{
    Q_OBJECT

public:
    // The file of the program folder.
    explicit frmBalanceSet(QWidget* parent = nullptr);
    // The file of another folder.
    explicit frmBalanceSet(const QString& folder, QWidget* parent = nullptr);
    ~frmBalanceSet() override;

    QString FilePath() const { return path_; }
    // OK: the seven keys written; true when the file was written (the success notice shown, the window
    // closed), false after the failure was shown (the window stays open).
    bool cmdSure_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void Form_Load();

    QString path_;
    QLineEdit* txtCommPart_ = nullptr;
    QLineEdit* txtBaudRate_ = nullptr;
    QLineEdit* txtParity_ = nullptr;
    QLineEdit* txtDataBit_ = nullptr;
    QLineEdit* txtStopBit_ = nullptr;
    QLineEdit* txtSendStr_ = nullptr;
    QCheckBox* AutoAccept_ = nullptr;
    QLabel* Info_ = nullptr;
};

#pragma once
// The connection settings "系统设置": the main database server (its address and port) and its login,
// the FTP server of the goods pictures, where pictures come from, the picture folder and the label
// program, plus settings carried without being shown (report folder, external program) and the
// backup server, shown when the file names one or its test fails. Every field reads and writes the
// key of the connection file named after it; the port is kept in the key Server ("host,port").
// A failed test says why in plain words, never in the client library's English.
//
// A save needs a passing test of the main login after the last change of the login fields. The
// dialog is accepted only when the settings were written; its callers put them into effect (the
// login window reconnects, the start-up runs again, the main window logs in anew).

#include <QDialog>
#include <memory>

class frmConfig : public QDialog
{
    Q_OBJECT
    // Set by the callers that start the program over after a save (start-up, main window).
    Q_PROPERTY(bool IsLogin READ IsLogin WRITE SetIsLogin)

public:
    explicit frmConfig(QWidget* parent = nullptr);
    ~frmConfig() override;

    bool IsLogin() const;
    void SetIsLogin(bool isLogin);

    // The fields from the connection file (the start-up's CfgFilePath), or empty without one; the
    // buttons as at an opening. Runs on every opening.
    void LoadSettings();
    // Writes every field to its key; false when the file could not be written (`refusal` then says
    // what stands at the path when that is no regular file of its own, modMain::WriteConnectionFile).
    bool SaveSettings(QString* refusal = nullptr);

    // "测试": login without a database, then into the named one; true when both opened.
    bool TestMainServer();
    // The backup server with the main login; true when it opened.
    bool TestBackupServer();

    void cmdtest_Click();
    void cmdDtest_Click();
    void cmdOK_Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void SetButtons(int test, int backupTest, int ok); // 1 on, 0 off, -1 unchanged

    struct Private;
    std::unique_ptr<Private> d;
};

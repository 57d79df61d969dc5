#pragma once
// Stores the update archives (program, reports, pictures) in the database, from which every
// workstation's updater fetches them, fetches the stored program archive back into a file, and
// withdraws the latest upload. An archive is checked before it is stored, as the updater will read
// it: readable (zip, RAR, tar …), every entry a file, folder or symbolic link inside its folder; the
// program archive must hold the main program at its top, the version typed must be the revision
// marked in that program's file, and the program, unpacked into a folder of its own as a till would
// unpack it, must start on this machine in its check mode and report that version (ProgramCheck.h).
// The server accepts an upload or a withdrawal only from a user with the upload right and keeps each
// archive's SHA-256. The window lists each till by its database login and workstation: the program it
// runs, whether that is the one the server holds now, and what its last update made of the program it
// was offered (sp_fileupdate_reports).

#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;

class frmupdate : public QWidget
{
    Q_OBJECT
public:
    explicit frmupdate(QWidget* parent = nullptr);
    ~frmupdate() override;

    QLineEdit* Text1() const; // program archive
    QLineEdit* Text2() const; // report archive
    QLineEdit* Text3() const; // picture archive
    QLineEdit* txtexe_version() const;

    // "上传": true when the server stored what was given.
    bool Upload();
    // "下载": the stored program archive into the program folder, as "EXE." and its kind ("EXE.zip").
    void Download();
    // "撤回上传": the latest upload withdrawn after the user confirmed; true when the server did it.
    // Each press takes back one more upload, as far as the server keeps them.
    bool Withdraw();
    // "重新尝试": tills whose program update failed try it once more (after the user confirmed).
    bool Retry();

    // Why the program archive may not be stored with this version; "" when it may.
    static QString ProgramArchiveRefusal(const QString& path, const QString& version);
    // Why its programs, unpacked and started in their check mode, do not serve; "" when they do.
    static QString ProgramTrialRefusal(const QString& path, const QString& version);

    static bool FileCheck(const QString& fileName);
    // The upload's time stamp: "yyyy-MM-dd" directly followed by "hh:mm:ss".
    static QString UploadStamp(const QDateTime& at);

    // The file chooser of the "浏览" buttons (a file dialog by default; tests put their own).
    void SetFileChooser(std::function<QString()> chooser);

    // Reads again what each till reported (empty without the upload right): the "刷新" button, and a
    // timer while the window is shown.
    void RefreshReports();

    // Wide enough for the list of tills, tall enough for the whole notice (the screen bounds it).
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

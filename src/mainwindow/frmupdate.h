#pragma once
// Stores the update archives (program, reports, pictures) in the database, from which every
// workstation's updater fetches them, and fetches the stored program archive back into a file.
// The server accepts an upload only from a user with the upload right and keeps each archive's
// SHA-256.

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
    // "下载": the stored program archive into "EXE.RAR" of the program folder.
    void Download();

    static bool FileCheck(const QString& fileName);
    // The upload's time stamp: "yyyy-MM-dd" directly followed by "hh:mm:ss".
    static QString UploadStamp(const QDateTime& at);

    // The file chooser of the "浏览" buttons (a file dialog by default; tests put their own).
    void SetFileChooser(std::function<QString()> chooser);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

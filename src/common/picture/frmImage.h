#pragma once
// The goods-picture window: a small top-most window near the bottom-right corner of the screen that
// shows the picture of the current line's picture number, from the picture folder or the picture
// server of the connection settings. Document windows call ShowForm when their current line changes.

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

// What the window needs from the connection file; the shell hands it over after reading the file.
struct PictureSettings
{
    QString CfgImageSource;   // "opserver": the FTP server; anything else: the picture folder
    QString CfgImageFolder;
    QString CfgFtpHost;       // host or host:port
    QString CfgFtpUser;
    QString CfgFtpPassword;
    QString PictureExtension = QStringLiteral("JPG");
    // Folder that holds image/1.JPG, the picture shown when the real one is missing; empty: the program's folder.
    QString ProgramFolder;
    int FtpTimeoutSeconds = 15;
};

class frmImage : public QWidget
{
    Q_OBJECT
public:
    // Shows the picture of the number when the user has pictures switched on; otherwise nothing.
    static void ShowForm(const QString& imageID);

    // Installed at start-up: the settings, and the main window's "pictures switched on" check mark.
    static void SetPictureSettings(const PictureSettings& settings);
    static PictureSettings& Settings();
    static void SetShowImageQuery(std::function<bool()> query);

    // The loaded window, or nullptr while none is loaded (closing it with its close box unloads it).
    static frmImage* Instance();

    void LoadGoodsPicture(const QString& imageID);
    // Pixels: left, top, width, height of the client area, set in that order.
    void MoveForm(int left, int top, int width, int height);
    void RememberBounds();
    QRect RememberedBounds() const { return m_bounds; }

    // The picture being shown (null when the box is empty), for callers and tests.
    QImage CurrentPicture() const { return m_picture; }
    // The click on the picture: enlarges by half, or hides an enlarged window.
    void PictureClicked();

    // Size the window takes when it is loaded, and its distance from the work area's right and bottom edges.
    static constexpr int LoadedSize = 250;
    static constexpr int RightMargin = 25;
    static constexpr int BottomMargin = 20;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frmImage(QWidget* parent = nullptr);
    void PlaceAtLoad();
    void ShowPicture(const QImage& picture);
    QString FallbackPicturePath() const;
    // The picture shown in place of a missing one: the program folder's own (image/1.JPG) where the
    // shop put one, else the program's drawn "no picture" picture.
    QImage FallbackPicture() const;

    QLabel* imgPicture = nullptr;
    QImage m_picture;
    QRect m_bounds;
};

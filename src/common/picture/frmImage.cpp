/*
 * Shows goods pictures in a single top-most window that is reused while it exists. ShowForm first
 * asks the installed query, then creates the window or shows it again, and passes the number to
 * LoadGoodsPicture. That takes the picture from the folder or the FTP server, as the shared
 * settings say, and shows a substitute when there is none. The bounds remembered at loading let
 * PictureClicked tell a normal window from an enlarged one and bring the normal size back.
 */
#include "frmImage.h"

#include <QPainter>
#include <iterator>

#include "PictureLoad.h"
#include "SetData.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace {

PictureSettings& settingsStore()
{
    static PictureSettings s;
    return s;
}

std::function<bool()>& showImageQuery()
{
    static std::function<bool()> q;
    return q;
}

// The window deletes itself when closed, and the QPointer then turns null by itself, so the next
// ShowForm builds a new one.
QPointer<frmImage>& instanceStore()
{
    static QPointer<frmImage> p;
    return p;
}

// Falls back from the widget's screen to the primary one, and to a fixed rectangle when there is
// no screen at all, so callers always get an area to calculate with.
QRect screenArea(const QWidget* w, bool workArea)
{
    QScreen* screen = w ? w->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 1024, 768);
    return workArea ? screen->availableGeometry() : screen->geometry();
}

// The picture box keeps 90 twips around it inside the window.
constexpr int PictureMargin = 6;

} // namespace

frmImage::frmImage(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmImage"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A picture left open must not keep the program running once the main window has gone.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The document window keeps the keyboard while its lines are walked through.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("图片管理"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(PictureMargin, PictureMargin, PictureMargin, PictureMargin);
    imgPicture = new QLabel(this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    // The picture is stretched to the label, whatever its proportions. The size policy and the
    // tiny minimum below keep a large picture from forcing the window to grow.
    imgPicture->setScaledContents(true);
    imgPicture->setMinimumSize(1, 1);
    imgPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // A QLabel has no click signal, so eventFilter picks the mouse release out of its events.
    imgPicture->installEventFilter(this);
    layout->addWidget(imgPicture);
}

void frmImage::SetPictureSettings(const PictureSettings& settings) { settingsStore() = settings; }
PictureSettings& frmImage::Settings() { return settingsStore(); }
void frmImage::SetShowImageQuery(std::function<bool()> query) { showImageQuery() = std::move(query); }
frmImage* frmImage::Instance() { return instanceStore().data(); }

// Does nothing until a query is installed and answers true. A window that already exists is only
// shown, not placed again, so it stays where the user moved it.
void frmImage::ShowForm(const QString& imageID)
{
    const auto& query = showImageQuery();
    if (!query || !query())
        return;
    frmImage* form = instanceStore().data();
    if (!form) {
        form = new frmImage;
        instanceStore() = form;
        form->PlaceAtLoad();
    } else {
        form->show();
    }
    form->LoadGoodsPicture(imageID);
}

void frmImage::PlaceAtLoad()
{
    // Inside the work area, clear of the task bar, near its bottom-right corner.
    const QRect area = screenArea(this, true);
    resize(LoadedSize, LoadedSize);
    // QRect::right() is the last pixel inside, hence the + 1: a work area 1920 wide from 0 gives
    // 1919 + 1 - 250 - 25 = 1645. On an area too small for this, max keeps the window at its left
    // edge.
    const int left = std::max(area.left(), area.right() + 1 - LoadedSize - RightMargin);
    const int top = std::max(area.top(), area.bottom() + 1 - LoadedSize - BottomMargin);
    move(left, top);
    show();
    // The frame is known once the window is shown: keep the whole frame inside the work area.
    const QRect frame = frameGeometry();
    int dx = 0, dy = 0;
    // The correction is negative and pulls the window back: a frame ending at 1925 in an area
    // ending at 1919 moves by -6.
    if (frame.right() > area.right())
        dx = area.right() - frame.right();
    if (frame.bottom() > area.bottom())
        dy = area.bottom() - frame.bottom();
    if (dx || dy)
        move(pos() + QPoint(dx, dy));
    // Has to come after the last move, since a click returns the window to exactly these bounds.
    RememberBounds();
}

void frmImage::RememberBounds() { m_bounds = geometry(); }

void frmImage::MoveForm(int left, int top, int width, int height)
{
    // Client coordinates, as the remembered bounds are.
    setGeometry(left, top, width, height);
}

QString frmImage::FallbackPicturePath() const
{
    QString folder = settingsStore().ProgramFolder;
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    const QDir dir(QDir(folder).filePath(QStringLiteral("image")));
    // Both spellings are tried because file names are case-sensitive on some systems.
    for (const QString& name : {QStringLiteral("1.JPG"), QStringLiteral("1.jpg")}) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QImage frmImage::FallbackPicture() const
{
    // A file that exists but cannot be decoded also leads on to the drawn picture, so the result
    // is not null because of a broken file.
    if (const QString path = FallbackPicturePath(); !path.isEmpty()) {
        const QImage own(path);
        if (!own.isNull())
            return own;
    }
    // drawn here, so the program always has one: a framed landscape over the words "暂无图片"
    QImage picture(LoadedSize - 20, LoadedSize - 40, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the whole area is filled before anything is drawn.
    picture.fill(QColor(245, 245, 245));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect frame(picture.width() / 2 - 50, 30, 100, 76);
    painter.setPen(QPen(QColor(150, 150, 150), 3));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(frame, 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(190, 190, 190));
    painter.drawEllipse(QPoint(frame.right() - 24, frame.top() + 22), 9, 9);
    const QPoint hills[] = {{frame.left() + 8, frame.bottom() - 8},
                            {frame.left() + 38, frame.top() + 30},
                            {frame.left() + 58, frame.bottom() - 26},
                            {frame.left() + 70, frame.bottom() - 36},
                            {frame.right() - 8, frame.bottom() - 8}};
    painter.drawPolygon(hills, int(std::size(hills)));
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(QColor(110, 110, 110));
    // The frame ends at y 105, so the words stand in a band from 119, 28 high, well within the
    // picture's 210 pixels.
    painter.drawText(QRect(0, frame.bottom() + 14, picture.width(), 28), Qt::AlignCenter, QStringLiteral("暂无图片"));
    return picture;
}

// The image is kept beside the label's pixmap, so CurrentPicture returns it as loaded, without the
// stretching.
void frmImage::ShowPicture(const QImage& picture)
{
    m_picture = picture;
    if (picture.isNull())
        imgPicture->clear();
    else
        imgPicture->setPixmap(QPixmap::fromImage(picture));
}

// Ends with a picture and a matching title, except when a file in the folder cannot be read: then
// an error is shown, and the former picture and title stay.
void frmImage::LoadGoodsPicture(const QString& imageID)
{
    PictureSettings& s = settingsStore();
    const bool valid = SetData::IsValidPictureNumber(imageID);
    if (s.CfgImageSource != QLatin1String("opserver")) {
        // The separator is added to the shared settings themselves, so later calls find it in
        // place. Either kind of slash counts as an ending.
        if (!s.CfgImageFolder.endsWith(QLatin1Char('/')) && !s.CfgImageFolder.endsWith(QLatin1Char('\\')))
            s.CfgImageFolder += QLatin1Char('/');
        // A number that is not a plain name is treated as a missing picture: it never reaches the file system.
        const QString path = s.CfgImageFolder + imageID + QLatin1Char('.') + s.PictureExtension;
        if (valid && QFileInfo(path).isFile()) {
            QImage image;
            if (!image.load(path)) {
                SetData::ShowErrorDescription(QStringLiteral("无效的图片: %1").arg(QFileInfo(path).fileName()));
                return;
            }
            ShowPicture(image);
            setWindowTitle(QStringLiteral("货品图片"));
        } else {
            ShowPicture(FallbackPicture());
            setWindowTitle(QStringLiteral("获取图片失败!"));
        }
        // Lets the window paint before control returns to the caller. User input is held back, so
        // a key press cannot change the line and enter this method again.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }

    // An empty number means that no picture was assigned and gets a title of its own. A number
    // with other characters in it skips the transfer and is shown as a failed one.
    if (!imageID.isEmpty()) {
        QImage image;
        if (valid)
            image = SetData::LoadFtpPicture(s.CfgFtpHost, imageID + QLatin1Char('.') + s.PictureExtension,
                                            s.CfgFtpUser, s.CfgFtpPassword, s.FtpTimeoutSeconds);
        // a picture the server could not give is said, never shown as an empty box
        const bool fetched = !image.isNull();
        ShowPicture(fetched ? image : FallbackPicture());
        setWindowTitle(fetched ? QStringLiteral("货品图片") : QStringLiteral("获取图片失败!"));
    } else {
        ShowPicture(FallbackPicture());
        setWindowTitle(QStringLiteral("暂无图片或未设置图号!"));
    }
}

void frmImage::PictureClicked()
{
    // Larger than remembered in either direction counts as enlarged. From 250 x 250 the first
    // click gives 375 x 375; the second hides the window and sets it back to 250 x 250 for the
    // next ShowForm.
    if (height() > m_bounds.height() || width() > m_bounds.width()) {
        // Hidden first, so the user does not see it shrink and jump.
        hide();
        MoveForm(m_bounds.left(), m_bounds.top(), m_bounds.width(), m_bounds.height());
        return;
    }
    const QRect screen = screenArea(this, false);
    // Both sizes are read before the move, as position and new size are derived from them: 250 on
    // a screen 1920 wide gives left 835 and width 375.
    const int w = width();
    const int h = height();
    MoveForm(screen.left() + (screen.width() - w) / 2, screen.top() + (screen.height() - h) / 2,
             int(std::lround(w * 1.5)), int(std::lround(h * 1.5)));
}

bool frmImage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgPicture && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        PictureClicked();
        // The left release ends here and does not reach the label; all other events go on to the
        // base class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_frmImage.cpp"

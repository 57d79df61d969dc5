/*
 * Sets up a caption label and a picture label as bound controls, the picture's path and pixmap
 * being set and cleared together.
 */
#include "BoundLabel.h"

#include <QPixmap>

namespace tav {

BoundLabel::BoundLabel(QWidget* parent) : QLabel(parent), BoundControl(ControlKind::Label)
{
}

BoundLabel::BoundLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent), BoundControl(ControlKind::Label)
{
}

BoundImage::BoundImage(QWidget* parent) : QLabel(parent), BoundControl(ControlKind::Image)
{
    setScaledContents(true);
}

bool BoundImage::setPictureFile(const QString& path)
{
    QPixmap picture;
    // A failed load also drops the picture shown before; only an empty path counts as success.
    if (path.isEmpty() || !picture.load(path)) {
        clearPicture();
        return path.isEmpty();
    }
    pictureFile_ = path;
    setPixmap(picture);
    return true;
}

void BoundImage::clearPicture()
{
    pictureFile_.clear();
    setPixmap(QPixmap());
}

} // namespace tav

#include "moc_BoundLabel.cpp"

/*
 * Gives one frame widget three kinds and lays a caption label over its top edge. A change of kind,
 * caption or strip flag and each resize lead to layoutCaption, which decides whether the label
 * shows and reserves its height as the top contents margin, so that a layout inside starts below
 * it. The tab container adds only its starting kind.
 */
#include "BoundContainer.h"

#include <QLabel>

namespace tav {

BoundContainer::BoundContainer(QWidget* parent, ControlKind kind) : QFrame(parent), BoundControl(ControlKind::Frame)
{
    // captionLabel_ is still null here, so this call settles the kind and frame shape and skips
    // the caption layout.
    setContainerType(tav::typeName(kind));
    captionLabel_ = new QLabel(this);
    captionLabel_->hide();
}

BoundContainer::~BoundContainer() = default;

void BoundContainer::setContainerType(const QString& name)
{
    const ControlKind kind = kindFromTypeName(name);
    // A name of another kind changes nothing: the container keeps the kind and shape it had.
    if (kind != ControlKind::Frame && kind != ControlKind::C1Elastic && kind != ControlKind::PictureBox)
        return;
    setKind(kind);
    setFrameShape(kind == ControlKind::C1Elastic ? QFrame::NoFrame : QFrame::StyledPanel);
    // Comes after the kind and the shape are set, because layoutCaption reads both kind() and
    // frameWidth().
    if (captionLabel_)
        layoutCaption();
}

void BoundContainer::setCaption(const QString& caption)
{
    caption_ = caption;
    layoutCaption();
}

void BoundContainer::setCaptionStrip(bool on)
{
    captionStrip_ = on;
    layoutCaption();
}

void BoundContainer::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    layoutCaption();
}

void BoundContainer::layoutCaption()
{
    // A Frame captioned "Items" shows it without a strip; a C1Elastic with the same caption shows
    // it only with one. The strip shows even when the caption is empty.
    const bool shown = captionStrip_ || (kind() == ControlKind::Frame && !caption_.isEmpty());
    if (!shown) {
        captionLabel_->hide();
        if (contentsMargins() != QMargins())
            setContentsMargins(0, 0, 0, 0);
        return;
    }
    captionLabel_->setText(caption_);
    if (captionStrip_) {
        captionLabel_->setAutoFillBackground(true);
        QPalette p = captionLabel_->palette();
        p.setColor(QPalette::Window, palette().color(QPalette::Highlight));
        p.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
        captionLabel_->setPalette(p);
        QFont f = captionLabel_->font();
        f.setBold(true);
        captionLabel_->setFont(f);
        captionLabel_->setContentsMargins(4, 2, 4, 2);
    } else {
        captionLabel_->setAutoFillBackground(false);
        captionLabel_->setPalette(palette());
        captionLabel_->setFont(font());
        captionLabel_->setContentsMargins(6, 0, 6, 0);
    }
    const int fw = frameWidth();
    const int h = captionLabel_->sizeHint().height();
    captionLabel_->setGeometry(fw, fw, width() - 2 * fw, h);
    captionLabel_->show();
    // Children created after the label are stacked above it and could cover it without this.
    captionLabel_->raise();
    if (contentsMargins() != QMargins(0, h, 0, 0))
        setContentsMargins(0, h, 0, 0);
}

BoundTab::BoundTab(QWidget* parent) : QTabWidget(parent), BoundControl(ControlKind::C1Tab)
{
}

} // namespace tav

#include "moc_BoundContainer.cpp"

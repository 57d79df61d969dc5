#pragma once
// Containers: a frame with a caption, a sizer panel and a picture box (one widget, three kinds),
// and the tab containers. Controls placed inside one have it as their immediate container.

#include "BoundControl.h"

#include <QFrame>
#include <QTabWidget>

class QLabel;

namespace tav {

class BoundContainer : public QFrame, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QString containerType READ typeName WRITE setContainerType)
    Q_PROPERTY(bool captionStrip READ hasCaptionStrip WRITE setCaptionStrip)

public:
    // kind: ControlKind::Frame, C1Elastic or PictureBox
    explicit BoundContainer(QWidget* parent = nullptr, ControlKind kind = ControlKind::Frame);
    ~BoundContainer() override;

    void setContainerType(const QString& typeName); // "Frame", "C1Elastic" or "PictureBox"

    // A frame shows its caption above its contents; the panels show theirs only in a caption strip.
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    std::optional<QString> ownCaption() const override { return caption_; }
    bool setOwnCaption(const QString& caption) override
    {
        setCaption(caption);
        return true;
    }

    // A title bar of its own above the contents, as a small window has.
    bool hasCaptionStrip() const { return captionStrip_; }
    void setCaptionStrip(bool on);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void layoutCaption();

    QLabel* captionLabel_ = nullptr;
    QString caption_;
    bool captionStrip_ = false;
};

class BoundTab : public QTabWidget, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(bool tabStrip READ isTabStrip WRITE setTabStrip)

public:
    explicit BoundTab(QWidget* parent = nullptr);

    // A tab strip (TabControl) rather than a tab container (C1Tab); the two differ only in name.
    bool isTabStrip() const { return kind() == ControlKind::TabControl; }
    void setTabStrip(bool strip) { setKind(strip ? ControlKind::TabControl : ControlKind::C1Tab); }
};

} // namespace tav

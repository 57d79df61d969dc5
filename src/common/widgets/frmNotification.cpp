/*
 * Shows one notice at a time and moves it with a single clock. ShowNotification loads the work
 * area if needed, fills the labels, places a thin strip at the bottom edge and starts the clock.
 * TimerTick then does the rest: in phase 0 it grows the window, at full height it stretches the
 * interval to the length of the stay, and in phase 1 it shrinks the window until it closes itself.
 * closeEvent stops the clock and reports Finished. Sizes are computed in twips and become pixels
 * in ApplyGeometry.
 */
#include "frmNotification.h"

#include "mNotificationSystem.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

// Rounds to the nearest pixel, so a step of 20 twips moves one or two pixels: 30, 50 and 70 twips
// give 2, 3 and 5.
int toPixels(int twips) { return int(std::lround(double(twips) / frmNotification::TwipsPerPixel)); }

} // namespace

frmNotification::frmNotification(QWidget* parent, std::unique_ptr<tav::TickSource> clock)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_clock(clock ? std::move(clock) : std::make_unique<tav::QtTickSource>())
{
    setObjectName(QStringLiteral("frmNotification"));
    // The notice must not take the keyboard from the window in use, nor may its closing end the
    // application.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    resize(DesignedWidth / TwipsPerPixel, DesignedHeight / TwipsPerPixel);

    imgNotificationIcon = new QLabel(this);
    imgNotificationIcon->setObjectName(QStringLiteral("imgNotificationIcon"));
    imgNotificationIcon->setGeometry(8, 8, 32, 32);
    imgNotificationIcon->setScaledContents(true);

    lblTitle = new QLabel(QStringLiteral("Title"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->move(48, 8);
    QFont bold = f;
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblTitle->adjustSize();

    lblDescription = new QLabel(QStringLiteral("Description"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->move(48, 24);
    QFont underlined = f;
    underlined.setUnderline(true);
    lblDescription->setFont(underlined);
    QPalette p = lblDescription->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
    lblDescription->setPalette(p);
    lblDescription->adjustSize();
    lblDescription->installEventFilter(this);

    m_clock->SetInterval(TickMs);
    m_clock->OnTick = [this] { TimerTick(); };
}

frmNotification::~frmNotification()
{
    // The callback captures this, so it is silenced and detached before the members go.
    m_clock->Stop();
    m_clock->OnTick = nullptr;
}

// Runs again for the first notice after a close, so a changed work area is picked up then.
void frmNotification::Load()
{
    m_stayMs = StayMs;
    mNotificationSystem::MakeWindowTopMost(this);
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    m_fullHeight = DesignedHeight;
    // The edges lie just past the last pixel of the work area.
    m_workBottom = (area.y() + area.height()) * TwipsPerPixel;
    m_workRight = (area.x() + area.width()) * TwipsPerPixel;
    m_width = DesignedWidth;
    m_height = DesignedHeight;
    m_loaded = true;
}

void frmNotification::ApplyRequest()
{
    lblTitle->setText(m_request.Title);
    lblTitle->adjustSize();
    lblDescription->setText(m_request.Description);
    lblDescription->adjustSize();
    if (!m_request.Icon.isNull())
        imgNotificationIcon->setPixmap(m_request.Icon);
    // The width follows the description; a longer title is cut at the right edge.
    m_width = (lblDescription->width() + lblDescription->x() + 10) * TwipsPerPixel;
    // The extra 100 twips leave a gap at the screen edge. A description 100 pixels wide gives (100
    // + 48 + 10) * 15 = 2370 twips, and the left edge lies 2470 twips from the right of the work
    // area.
    m_left = m_workRight - (m_width + 100);
    ApplyGeometry();
}

void frmNotification::ApplyGeometry()
{
    setGeometry(toPixels(m_left), toPixels(m_top), std::max(1, toPixels(m_width)), std::max(1, toPixels(m_height)));
    update();
}

void frmNotification::ShowNotification(const cNotificationRequest& request)
{
    if (!m_loaded)
        Load();
    m_request = request;
    ApplyRequest();
    m_top = m_workBottom - 10;
    m_height = 10;
    ApplyGeometry();
    show();
    // Lets the strip appear before the animation starts, while user input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_phase = 0;
    // A notice shown again during its stay rises at the pace of the rise, not of the stay.
    m_clock->Stop();
    m_clock->SetInterval(TickMs);
    m_clock->Start();
    mNotificationSystem::PlayNotificationSound(m_request.SoundFileLocation);
}

void frmNotification::UpdateNotification(const cNotificationRequest& request)
{
    if (!m_loaded)
        Load();
    m_request = request;
    ApplyRequest();
    // The height is kept, so a notice at full height does not rise again. Start leaves a running
    // clock alone: an update 2 seconds into the stay gets the remaining 3 and then a fresh 5.
    m_phase = 0;
    m_clock->Start();
}

void frmNotification::TimerTick()
{
    if (m_phase == 0) {
        const int h = m_height;
        m_top = m_workBottom - h;
        // From 10 twips, 34 steps of 20 reach exactly 690, about half a second at 15 ms each.
        m_height = h + StepTwips;
        if (m_height >= m_fullHeight) {
            m_height = m_fullHeight;
            m_phase = 1;
            m_clock->SetInterval(m_stayMs);
        }
        ApplyGeometry();
        return;
    }
    // The tick that ends the stay still ran on the long interval; the sink needs the short one
    // back.
    m_clock->SetInterval(TickMs);
    const int h = m_height;
    m_top = m_workBottom - h;
    m_height = h - StepTwips;
    ApplyGeometry();
    // The sink passes through the same heights down to 10 twips, which is less than a step, and
    // closes there.
    if (m_height < StepTwips)
        close();
}

bool frmNotification::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblDescription && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (m_request.EnableClickEvent)
            emit Clicked(m_request.Key);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmNotification::closeEvent(QCloseEvent* event)
{
    m_clock->Stop();
    QWidget::closeEvent(event);
    // Clearing m_loaded before the signal limits Finished to one for each loaded notice, even if
    // close is called twice.
    if (m_loaded) {
        m_loaded = false;
        emit Finished();
    }
}

void frmNotification::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    // A one-pixel pen draws the right and bottom lines just outside the given rectangle, hence the
    // -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

#include "moc_frmNotification.cpp"

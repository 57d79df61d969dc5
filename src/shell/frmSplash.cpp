/*
 * Drives one shared progress window through static calls, so callers hold no pointer to it. The
 * progress calls fetch the window through instance(), change its bar or labels, and mostly let Qt
 * process events so the change appears while the caller keeps the GUI thread busy. A counted run
 * sets its range with SetMaxValue before SetValue; an endless one starts with BeginLoop before
 * DoLoop. An adapter at the end forwards the lower layers' progress calls here.
 */
#include "frmSplash.h"

#include "ProgressSeam.h"
#include "ScreenPlace.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <cmath>

namespace {
QPointer<frmSplash>& theSplash()
{
    // QPointer turns null when the window is destroyed, by whatever route, so a test of it tells
    // whether the window still exists.
    static QPointer<frmSplash> w;
    return w;
}

// Handlers run in here may close the window, so a pointer fetched earlier needs a fresh check of
// theSplash() before further use.
void pumpEvents() { QCoreApplication::processEvents(); }
} // namespace

struct frmSplash::Private
{
    QProgressBar* bar = nullptr;
    QLabel* status = nullptr;
    QLabel* percent = nullptr;
};

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(335, 50);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setGeometry(0, 0, 335, 50);

    d->bar = new QProgressBar(panel);
    d->bar->setObjectName(QStringLiteral("ProgressBar"));
    d->bar->setGeometry(8, 2, 320, 25);
    d->bar->setTextVisible(false);

    d->percent = new QLabel(panel);
    d->percent->setObjectName(QStringLiteral("Label1"));
    d->percent->setGeometry(8, 30, 73, 17);
    d->percent->setStyleSheet(QStringLiteral("color: red;"));

    d->status = new QLabel(panel);
    d->status->setObjectName(QStringLiteral("LBStatus"));
    d->status->setGeometry(9, 32, 320, 15);
    d->status->setAlignment(Qt::AlignCenter);
    d->status->setStyleSheet(QStringLiteral("color: black;"));
    d->status->setText(QStringLiteral("正在登录系统,请稍候......"));
    // The two labels overlap and the status label was created later, so without this it would lie
    // over the percentage.
    d->percent->raise();
}

frmSplash::~frmSplash() = default;

void frmSplash::centre() { tav::placeOnScreen(this); }

frmSplash* frmSplash::instance()
{
    if (!theSplash()) {
        theSplash() = new frmSplash;
        theSplash()->centre();
        theSplash()->show();
    }
    return theSplash();
}

frmSplash* frmSplash::existing() { return theSplash(); }

void frmSplash::CloseSplash()
{
    if (theSplash())
        delete theSplash().data();
}

QProgressBar* frmSplash::ProgressBar() const { return d->bar; }
QLabel* frmSplash::LBStatus() const { return d->status; }
QLabel* frmSplash::Label1() const { return d->percent; }

QString frmSplash::PercentText(int value, int maximum)
{
    if (maximum == 0)
        return QStringLiteral("%");
    // 1 of 3 gives "33%"; 1 of 300 rounds to 0 and gives a bare "%".
    const long long rounded = std::llround(double(value) / double(maximum) * 100.0);
    return (rounded == 0 ? QString() : QString::number(rounded)) + QLatin1Char('%');
}

void frmSplash::SetMaxValue(int maxValue)
{
    frmSplash* w = instance();
    w->d->bar->setMinimum(1);
    w->d->bar->setMaximum(maxValue > 1 ? maxValue : 2);
    w->show();
    w->repaint();
    w->activateWindow();
    w->setFocus();
}

void frmSplash::SetCaption(const QString& caption)
{
    instance()->d->status->setText(caption);
    pumpEvents();
}

void frmSplash::SetValue(int value)
{
    frmSplash* w = instance();
    QProgressBar* bar = w->d->bar;
    if (value >= bar->minimum() && value <= bar->maximum())
        bar->setValue(value);
    // Uses the value even when the bar refused it: 12 of 10 shows "120%".
    w->d->percent->setText(PercentText(value, bar->maximum()));
    pumpEvents();
    // The window test comes first because bar dies with the window.
    if (theSplash() && value >= bar->maximum())
        w->hide();
}

void frmSplash::BeginLoop(const QString& caption)
{
    frmSplash* w = instance();
    w->d->status->setText(caption);
    w->d->bar->setRange(0, 29);
    pumpEvents();
    if (!theSplash())
        return;
    w->show();
    w->activateWindow();
    w->setFocus();
}

void frmSplash::DoLoop()
{
    QProgressBar* bar = instance()->d->bar;
    // Wraps from 29 to 0; a bar without a value reports -1, which max lifts to 0, so its first
    // step is 1.
    const int next = (std::max(bar->value(), 0) + 1) % 30;
    bar->setValue(next);
    pumpEvents();
}

void frmSplash::AutoLoop(const QString& caption)
{
    BeginLoop(caption);
    // BeginLoop pumps before it shows the window; this second round lets the shown window paint.
    pumpEvents();
}

namespace {

class SplashProgress : public tav::ProgressSeam
{
public:
    void setMaximum(int maximum) override { frmSplash::SetMaxValue(maximum); }
    void setCaption(const QString& caption) override { frmSplash::SetCaption(caption); }
    void setValue(int value) override { frmSplash::SetValue(value); }
    void hide() override
    {
        // Uses existing() because instance() would create and show a window just to hide it.
        if (frmSplash* w = frmSplash::existing())
            w->hide();
    }
};

} // namespace

void frmSplash::InstallAsProgress()
{
    tav::setProgress(std::make_unique<SplashProgress>());
}

#include "moc_frmSplash.cpp"

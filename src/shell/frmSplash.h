#pragma once
// The program's one busy window: a small borderless window on top of all others, centred on the
// screen, with a bar that counts the steps of a long loop (and a percentage) or runs round while
// the length of the work is unknown. The first use of any operation creates and shows it; closing
// it destroys it, and the next use creates it again.

#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;

class frmSplash : public QWidget
{
    Q_OBJECT
public:
    ~frmSplash() override;

    // Determinate: bar from 1 to maxValue (2 when maxValue is not above 1); shows the window.
    static void SetMaxValue(int maxValue);
    static void SetCaption(const QString& caption);
    // Bar value and percentage; hides the window once value reaches the maximum. A value outside
    // the bar's range leaves the bar as it was.
    static void SetValue(int value);
    // Endless: bar from 0 to 29, shown; DoLoop moves it one step round.
    static void BeginLoop(const QString& caption);
    static void DoLoop();
    static void AutoLoop(const QString& caption);

    // The window, created (and shown) when it does not exist.
    static frmSplash* instance();
    // The window when it exists, without creating it.
    static frmSplash* existing();
    static void CloseSplash();
    // Makes this window the progress display of the lower layers' long runs (tav::progress()).
    static void InstallAsProgress();

    QProgressBar* ProgressBar() const;
    QLabel* LBStatus() const;
    QLabel* Label1() const;

    // "####" of value / maximum × 100 followed by "%": rounded, no digit for 0.
    static QString PercentText(int value, int maximum);

private:
    explicit frmSplash(QWidget* parent = nullptr);
    void centre();
    struct Private;
    std::unique_ptr<Private> d;
};

#pragma once
// The updater's one window: found newer files, offer to update or to skip. Shown only when the
// start-up found something newer (or no main program to compare).

#include "StartUp.h"
#include "UpdateCommand.h"

#include <QWidget>

class QLabel;
class QMovie;
class QTimer;

class fMain : public QWidget
{
    Q_OBJECT
public:
    explicit fMain(QString folder, QWidget* parent = nullptr);
    ~fMain() override;

    // The start-up. False when the main program was started instead and the window is not to show.
    bool Load();
    // For tests: the clock and the chunk writer of the update command.
    void setUpdateHooks(updater::UpdateHooks hooks) { hooks_ = std::move(hooks); }
    const updater::Versions& versions() const { return start_.versions; }

public slots:
    void UpdateProgram(); // a click on Labupddate
    void SkipUpdate();    // a click on lab_jump

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setCommandColours(const QColor& update, const QColor& skip);
    // The forced update's record (UpdateAttempt.h): why it failed, or done with.
    void recordFailure(const QString& reason, const updater::UpdateOutcome& offered = {});
    void settleAfterUpdate();
    void showFailed(bool retryable);
    void fitNotice();
    QString localRevision() const;
    QString folder_;
    bool failed_ = false; // an update failure was met in this run
    bool installed_ = false; // the program update the main program asked for is installed
    int noticeGrowth_ = 0; // pixels the notice needed beyond its design height
    updater::StartUpResult start_;
    updater::UpdateHooks hooks_;
    QLabel* img_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* update_ = nullptr;
    QLabel* jump_ = nullptr;
    QMovie* movie_ = nullptr;
    QTimer* timer_ = nullptr;
};

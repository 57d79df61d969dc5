#pragma once
// A small notice that rises from the bottom-right corner of the work area, stays five seconds and
// sinks again, optionally with a sound. A click on its description line is reported to the owner.
// Positions are kept in twips (15 to a pixel) so that the rise and the sink take the same number of
// steps on every screen.

#include "TickSource.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;

class cNotificationRequest
{
public:
    QString Key;              // handed back by Clicked
    QPixmap Icon;             // none: the icon of the previous notice stays
    QString Title;
    QString Description;      // the clickable line
    bool EnableClickEvent = false;
    QString SoundFileLocation; // wave file played when the notice is shown; empty: silence
};

class frmNotification : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TwipsPerPixel = 15;
    static constexpr int DesignedHeight = 690;
    static constexpr int DesignedWidth = 3300;
    static constexpr int StepTwips = 20;
    static constexpr int TickMs = 15;
    static constexpr int StayMs = 5000;

    // The clock drives the animation; the window's own timer when none is given.
    explicit frmNotification(QWidget* parent = nullptr, std::unique_ptr<tav::TickSource> clock = nullptr);
    ~frmNotification() override;

    void ShowNotification(const cNotificationRequest& request);
    void UpdateNotification(const cNotificationRequest& request);
    const cNotificationRequest& NotificationRequest() const { return m_request; }
    void SetNotificationRequest(const cNotificationRequest& request) { m_request = request; }

    // Where the notice stands, in twips, and how far it is in its life.
    int LeftTwips() const { return m_left; }
    int TopTwips() const { return m_top; }
    int WidthTwips() const { return m_width; }
    int HeightTwips() const { return m_height; }
    int WorkAreaBottomTwips() const { return m_workBottom; }
    int WorkAreaRightTwips() const { return m_workRight; }
    int Phase() const { return m_phase; }
    bool IsLoaded() const { return m_loaded; }
    const tav::TickSource& Clock() const { return *m_clock; }

signals:
    // The owner may change the key it is handed.
    void Clicked(QString& key);
    void Finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Load();
    void ApplyRequest();
    void ApplyGeometry();
    void TimerTick();

    std::unique_ptr<tav::TickSource> m_clock;
    cNotificationRequest m_request;
    QLabel* imgNotificationIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblDescription = nullptr;
    bool m_loaded = false;
    int m_phase = 0;
    int m_fullHeight = DesignedHeight;
    int m_stayMs = StayMs;
    int m_workBottom = 0;
    int m_workRight = 0;
    int m_left = 0;
    int m_top = 0;
    int m_width = DesignedWidth;
    int m_height = DesignedHeight;
};

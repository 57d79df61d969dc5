#pragma once
// The goods-picture window: a small top-most window near the bottom-right corner of the screen that
// shows the picture of the current line's picture number, from the picture folder or the picture
// server of the connection settings. Document windows call ShowForm when their current line changes.

#include <QString>
#include <QWidget>

class frmImage : public QWidget
{
    Q_OBJECT
public:
    // Shows the picture of the number when the user has pictures switched on; otherwise nothing.
    static void ShowForm(const QString& imageID);
};

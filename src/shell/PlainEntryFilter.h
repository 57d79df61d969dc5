#pragma once
// The entry-field feel for the plain text boxes of the shell's small dialogs: Enter moves on like
// Tab, the focus colour on entry, trimmed and the normal colour on leaving.

#include <QObject>

class PlainEntryFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

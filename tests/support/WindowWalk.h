#pragma once
// The start of the tests that walk the program's windows: the demo shop's database with the
// administrator logged in, and the main window as a shop has it, with the windows it opens found by
// name. Header only, for the test programs that link the windows (the support library stands on the
// platform layers alone).

#include "OperatorNo.h"
#include "TestDb.h"
#include "frmMDImain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QtGlobal>

namespace windowwalk {

// A new copy of the demo database, the shared data-access object connected to it and the
// administrator logged in and named the operator. Its name; empty when a step failed (said in the
// test's output).
inline QString openDemoAsAdmin()
{
    const QString db = testdb::createDatabase(QStringLiteral("demo"));
    if (const int state = testdb::connectShared(db); state != 1) {
        qWarning("the demo database did not connect (state %d)", state);
        return {};
    }
    if (testdb::login(QStringLiteral("ADMIN"), testdb::env().adminPassword).isEmpty()) {
        qWarning("the administrator's login was refused");
        return {};
    }
    SetOperatorNo(QStringLiteral("ADMIN"));
    SetOperatorName(QStringLiteral("ADMIN"));
    return db;
}

// The main window shown with its module tree at a shop's screen size; its timer stopped, so that no
// version check or gold price arrives in the middle of a test.
inline void showMain(frmMDImain& main, const QSize& size)
{
    main.ShowMain();
    if (auto* timer = main.findChild<QTimer*>(QStringLiteral("Timer")))
        timer->stop();
    main.showNormal();
    main.resize(size);
}

// The window of the main window's work area with that object name; nullptr when none.
inline QWidget* mdiWindow(frmMDImain& main, const QString& name)
{
    for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == name)
            return sub->widget();
    return nullptr;
}

} // namespace windowwalk

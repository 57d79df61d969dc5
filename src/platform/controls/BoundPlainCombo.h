#pragma once
// Plain drop-down list of fixed texts, read by its selected index (-1 when nothing is chosen), and
// the tree of records some windows show.

#include "BoundControl.h"

#include <QComboBox>
#include <QTreeWidget>

namespace tav {

class BoundPlainCombo : public QComboBox, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(bool locked READ isLocked WRITE setLocked)

public:
    explicit BoundPlainCombo(QWidget* parent = nullptr);

    int selectedIndex() const { return currentIndex(); }
    void setLocked(bool locked) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

class BoundTree : public QTreeWidget, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)

public:
    explicit BoundTree(QWidget* parent = nullptr);
};

} // namespace tav

#pragma once
// The base of the record windows that keep a catalogue as one document per tree node: the toolbar
// (cmdedit, cmdsave, cmdcancel, cmdExit), the tree tvMain, the hidden key control txtType_no, the grid
// with its cell editors and the frame of row buttons, built under their fixed names, owned by the
// window's one formHandler and wired to it the one common way. A window names what is its own in a
// record::Plan and overrides only the steps it changes.

#include "RecordPlan.h"
#include "formHandler.h"

#include <QWidget>

class QAbstractButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tav {
class BoundButton;
class BoundContainer;
class BoundText;
class Grid;
} // namespace tav

class RecordWindow : public QWidget
{
    Q_OBJECT

public:
    // Builds the controls; the derived window wires its own and then calls Load().
    explicit RecordWindow(const record::Plan& plan, QWidget* parent = nullptr);
    ~RecordWindow() override;

    formHandler& Handler() { return handler_; }
    const formHandler& Handler() const { return handler_; }
    QTreeWidget* Tree() const { return tvMain_; }
    tav::Grid* RecordGrid() const { return grid_; }
    tav::BoundText* KeyControl() const { return txtType_no_; }
    tav::BoundContainer* RowFrame() const { return rowFrame_; }
    QAbstractButton* Button(const char* name) const;

protected:
    // FormLoad of the plan's model with an empty prefix, the first document shown, and the toolbar
    // routed through the steps below.
    void Load();

    // The node the user clicked in the tree.
    virtual void NodeClicked(QTreeWidgetItem* node) {}
    virtual void OnEdit();
    virtual bool OnSave();

    // The node becomes the one shown: chosen in the tree, its key in txtType_no, its name in the
    // grid's caption and on the edit button's tip.
    void ShowNode(QTreeWidgetItem* node, const QString& key);

private:
    void BuildLayout();

    record::Plan plan_;
    formHandler handler_;
    QTreeWidget* tvMain_ = nullptr;
    tav::BoundText* txtType_no_ = nullptr;
    tav::Grid* grid_ = nullptr;
    tav::BoundButton* cmdedit_ = nullptr;
    tav::BoundContainer* rowFrame_ = nullptr;
};

#pragma once
// The classification dictionary: on the left the tree of the code lists, on the right the entries
// of the list chosen, edited, reordered and saved together as one document of model "kind" keyed
// by the list code. A double click on the entries of the goods types opens their settings.

#include "formHandler.h"

#include <QPointer>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QLineEdit;

namespace tav {
class BoundButton;
class BoundContainer;
class BoundText;
class Grid;
} // namespace tav

class frmKind : public QWidget
{
    Q_OBJECT

public:
    explicit frmKind(QWidget* parent = nullptr);
    ~frmKind() override;

    formHandler& Handler() { return handler_; }
    // The goods-type settings this window opened, while they are open.
    QWidget* GoodsTypeWindow() const { return goodsType_; }

private:
    void BuildLayout();
    void Form_Load();
    void LoadKindTree();
    void ShowList(QTreeWidgetItem* node);
    void tvMain_NodeClick(QTreeWidgetItem* node);
    void cmdedit_Click();
    bool cmdsave_Click();
    void ListGrid_DblClick();
    // The list shown and chosen in the tree; empty when the two do not name the same list.
    QString ChosenList() const;

    formHandler handler_;
    QPointer<QWidget> goodsType_;

    tav::BoundText* txtType_no = nullptr;
    QTreeWidget* tvMain = nullptr;
    tav::Grid* ListGrid = nullptr;
    tav::BoundButton* cmdedit = nullptr;
    tav::BoundButton* cmdsave = nullptr;
    tav::BoundButton* cmdcancel = nullptr;
    tav::BoundButton* cmdExit = nullptr;
    tav::BoundContainer* Frame3 = nullptr;
};

#pragma once
// The classification dictionary: on the left the tree of the code lists, on the right the entries
// of the list chosen, edited, reordered and saved together as one document of model "kind" keyed
// by the list code. A double click on the entries of the goods types opens their settings.

#include "RecordWindow.h"

#include <QPointer>

class frmKind : public RecordWindow
{
    Q_OBJECT

public:
    explicit frmKind(QWidget* parent = nullptr);
    ~frmKind() override;

    // The goods-type settings this window opened, while they are open.
    QWidget* GoodsTypeWindow() const { return goodsType_; }

protected:
    void NodeClicked(QTreeWidgetItem* node) override;
    void OnEdit() override;
    bool OnSave() override;

private:
    void Form_Load();
    void ShowList(QTreeWidgetItem* node);
    void ListGrid_DblClick();
    // The list shown and chosen in the tree; empty when the two do not name the same list.
    QString ChosenList() const;

    QPointer<QWidget> goodsType_;
};

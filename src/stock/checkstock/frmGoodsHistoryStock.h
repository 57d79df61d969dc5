#pragma once
// Stock snapshots: takes a named copy of the stock of the user's departments on the server and
// deletes one by a double-click on its row. The list shows the latest 20 snapshots when the window
// opens and whatever the server answers after a snapshot is taken or deleted. The main window shows
// it as a free window without a tab.

#include <QVariantList>
#include <QWidget>

namespace tav {
class BoundLabel;
class BoundText;
class Grid;
} // namespace tav

class frmGoodsHistoryStock : public QWidget
{
    Q_OBJECT

public:
    explicit frmGoodsHistoryStock(QWidget* parent = nullptr);
    ~frmGoodsHistoryStock() override;

    tav::BoundText* txtStockName() const { return txtName_; }
    tav::Grid* listGrid() const { return listGrid_; }

    // The buttons' and the double-click's work.
    void SaveStock();
    void DeleteStock(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    void LoadList();
    // Calls the snapshot procedure with the operator added; its answer replaces the list. False when
    // it was refused (shown).
    bool ShowAnswer(const QString& procName, QVariantList params);

    tav::BoundText* txtName_ = nullptr;
    tav::BoundLabel* lblMessage_ = nullptr;
    tav::Grid* listGrid_ = nullptr;
};

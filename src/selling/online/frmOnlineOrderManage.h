#pragma once
// The online order desk: a worklist of the orders the web shop put into the database. Six
// conditions find orders; the current order's lines, payments and history show below the list; a
// panel of its own compares the order with the stock; audit, complete and scrap move the current
// order on the server. No bill controller: every step is one server call on the current row.

#include <QWidget>

#include <memory>

class frmOnlineOrderManage : public QWidget
{
    Q_OBJECT

public:
    explicit frmOnlineOrderManage(QWidget* parent = nullptr);
    ~frmOnlineOrderManage() override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

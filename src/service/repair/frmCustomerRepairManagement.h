#pragma once
// Handling of customer repair orders: a query window with a tab of its own (no bill controller). The
// user lists orders by conditions, sees the pieces and the step history of the order he moves to, and
// moves the selected order on by one step (sent to the factory, repaired, completed). The server
// decides whether a step may be done; a refusal is shown by the order's number.

#include <QList>
#include <QWidget>

class QAbstractButton;

namespace tav {
class BoundCombo;
class BoundContainer;
class BoundDate;
class BoundText;
class Grid;
} // namespace tav

class frmCustomerRepairManagement : public QWidget
{
    Q_OBJECT

public:
    // Step codes the server knows the steps by.
    enum Step { SendFactory = 1, Repaired = 2, Completed = 4 };

    explicit frmCustomerRepairManagement(QWidget* parent = nullptr);
    ~frmCustomerRepairManagement() override;

    // The steps behind the buttons.
    void Query();
    void Clear();
    void OperateRepairStatus(int step, const QString& remark);

    tav::Grid* ResultList() const { return listResult_; }
    tav::Grid* DetailList() const { return listDetail_; }
    tav::Grid* OperateList() const { return listOperate_; }
    // tcbData(0..3): group, level, department, factory.
    tav::BoundCombo* Condition(int index) const { return combos_.value(index); }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void Form_Load();
    void FillDeptListByRight();
    void CurrentCellMoved();
    void ShowRepairDetail();
    QString CurrentBillNo() const;
    void ComboFocused(tav::BoundCombo* combo);

    tav::BoundContainer* c1eCondition_ = nullptr;
    QList<tav::BoundCombo*> combos_;
    tav::Grid* listResult_ = nullptr;
    tav::Grid* listDetail_ = nullptr;
    tav::Grid* listOperate_ = nullptr;
    int shownRow_ = -1; // the row of listResult whose pieces and history are shown
};

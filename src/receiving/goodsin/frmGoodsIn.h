#pragma once
// The goods receipt bill: a header (department, supplier, counter, tray, receipt type, metal price)
// and the line grid listGrid of received pieces, saved as bills of model "GoodsIn" (prefix "RK").
// Lines fill and cost themselves as they are typed (GoodsInLines); the save gives new pieces their
// serials and line keys, checks serials and lines, and hands the bill to the server.

#include "formHandler.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QTableWidget;
class GoodsInLines;

namespace tav {
class BoundButton;
class BoundCheck;
class BoundCombo;
class BoundContainer;
class BoundDate;
class BoundNumber;
class BoundText;
class Grid;
} // namespace tav

class frmGoodsIn : public QWidget
{
    Q_OBJECT

public:
    explicit frmGoodsIn(QWidget* parent = nullptr);
    ~frmGoodsIn() override;

    // Shows that bill (the bill search and the go-to-bill service call it by name).
    Q_INVOKABLE void ShowBill(const QString& billNo);
    // Refills the lines from a stored outsourced-processing import batch.
    Q_INVOKABLE void ImportBackToForm(const QString& goodsInImportUID);

    formHandler& Handler() { return handler_; }
    GoodsInLines& Lines() { return *lines_; }
    tav::Grid* listGrid() const { return listGrid_; }

    // The steps behind the buttons, for the buttons and for callers that have the answer already.
    bool Save();
    void Cancel();
    void Uncheck();
    void Settlement();
    void CopyLines(int count);
    void ImportLines(const QString& fileName, const QString& sheetName);
    bool CheckLines();
    bool CheckSerialsOnServer();
    QString BuildSingleSerialDocument() const;

private:
    void BuildLayout();
    void Form_Load();
    void NewBill();
    void DepartmentChanged();
    void CounterFocused();
    void CounterChanged();
    void GoodsMaterialDetail();
    void OutsourcedImport();
    void ExcelImport();
    void AfterExcelImport(const QString& result, int firstRow);
    void LabelPrint();
    void MultiCopyRow();
    void CalLabelPrice();
    void PriceTail();
    void AutoCreateSerNo();
    void DeleteRow();
    void ShowGoodsIdFinder(bool show);
    void RefreshGoodsIdFinder();
    void ShowGoodsIdRows();
    void ShowLinePicture();
    bool ImportWindowOpen() const;
    QString BillNo() const;
    QString GetSettlementBillNo(const QString& billNo) const;
    bool IsBillChecked(const QString& billNo) const;
    bool RefuseInView() const;
    void NotAvailable(const QString& formName) const;

    formHandler handler_;
    std::unique_ptr<GoodsInLines> lines_;

    tav::BoundText* txtBillNo_ = nullptr;     // txtData(0), the key control
    tav::BoundDate* dateBill_ = nullptr;      // dateData(0)
    tav::BoundCombo* tcbDept_ = nullptr;      // tcbData(0)
    tav::BoundCombo* tcbSupplier_ = nullptr;  // tcbData(1)
    tav::BoundCombo* tcbStore_ = nullptr;     // tcbData(2)
    tav::BoundCombo* tcbBox_ = nullptr;       // tcbData(3)
    tav::BoundCombo* tcbInType_ = nullptr;    // tcbData(4)
    tav::BoundNumber* txtMetalPrc_ = nullptr; // txtNum(0)
    tav::BoundCheck* chkok_ = nullptr;
    tav::BoundText* txtMsg_ = nullptr;
    tav::BoundText* txtGoTo_ = nullptr;       // bill_no, with the button redirect
    tav::Grid* listGrid_ = nullptr;
    tav::BoundContainer* frameGoodsID_ = nullptr;
    QTableWidget* lstGoodsId_ = nullptr;
    QCheckBox* chkShowGoodsID_ = nullptr;
    tav::BoundButton* cmddele_ = nullptr;
    int lastPictureRow_ = -1;
};

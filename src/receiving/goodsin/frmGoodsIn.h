#pragma once
// The goods receipt bill: a header (department, supplier, counter, tray, receipt type, metal price)
// and the line grid listGrid of received pieces, saved as bills of model "GoodsIn" (prefix "RK").
// Lines fill and cost themselves as they are typed (GoodsInLines); the save gives new pieces their
// serials and line keys, checks serials and lines, and hands the bill to the server.

#include "BillWindow.h"

#include <memory>

class QAbstractButton;
class QCheckBox;
class QTableWidget;
class GoodsInLines;
class StockDocPlace;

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

class frmGoodsIn : public BillWindow
{
    Q_OBJECT

public:
    explicit frmGoodsIn(QWidget* parent = nullptr);
    ~frmGoodsIn() override;

    // Refills the lines from a stored outsourced-processing import batch.
    Q_INVOKABLE void ImportBackToForm(const QString& goodsInImportUID);

    GoodsInLines& Lines() { return *lines_; }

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

protected:
    void AfterNew() override;
    bool OnSave() override;
    void OnCancel() override;
    void OnCheck(long value) override;
    void ComboFocused(tav::BoundCombo* combo) override;

private:
    void BuildLayout();
    void Form_Load();
    void GoodsMaterialDetail();
    void OutsourcedImport();
    void ExcelImport();
    void AfterExcelImport(const QString& result, int firstRow);
    void LabelPrint();
    void MultiCopyRow();
    void CalLabelPrice();
    void PriceTail();
    void AutoCreateSerNo();
    void ShowGoodsIdFinder(bool show);
    void RefreshGoodsIdFinder();
    void ShowGoodsIdRows();
    bool ImportWindowOpen() const;
    bool RefuseInView() const;

    std::unique_ptr<GoodsInLines> lines_;
    StockDocPlace* place_ = nullptr;

    tav::BoundDate* dateBill_ = nullptr;      // dateData(0)
    tav::BoundCombo* tcbDept_ = nullptr;      // tcbData(0)
    tav::BoundCombo* tcbSupplier_ = nullptr;  // tcbData(1)
    tav::BoundCombo* tcbStore_ = nullptr;     // tcbData(2)
    tav::BoundCombo* tcbBox_ = nullptr;       // tcbData(3)
    tav::BoundCombo* tcbInType_ = nullptr;    // tcbData(4)
    tav::BoundNumber* txtMetalPrc_ = nullptr; // txtNum(0)
    tav::BoundText* txtMsg_ = nullptr;
    tav::Grid* listGrid_ = nullptr;
    tav::BoundContainer* frameGoodsID_ = nullptr;
    QTableWidget* lstGoodsId_ = nullptr;
    QCheckBox* chkShowGoodsID_ = nullptr;
    QAbstractButton* cmddele_ = nullptr;
};

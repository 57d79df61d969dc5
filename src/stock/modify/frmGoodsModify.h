#pragma once
// The attribute change bill (model "GoodsModify", prefix "SX"): pieces by serial with their present
// descriptive attributes and, beside each, the new value the bill sets. Lines come by scan, through
// the serial filter or from a workbook made from the window's template; imported lines are refreshed
// from the server without losing the new values the sheet filled in. The check writes every new value
// given into its piece; the uncheck gives the replaced values back.

#include "ChangeBillWindow.h"

namespace tav {
class BoundText;
}

class frmGoodsModify : public ChangeBillWindow
{
    Q_OBJECT

public:
    explicit frmGoodsModify(QWidget* parent = nullptr);
    ~frmGoodsModify() override;

    // The steps behind the buttons; the overloads with a file name skip the file questions.
    void ScanSerNo();
    void ExportTemplate();
    void ExportTemplate(const QString& fileName);
    void ExcelImport();
    void ImportLines(const QString& fileName, const QString& sheetName);
    // The present attributes of a serial from the server (nullptr after a failed call, shown).
    tav::RecordSetPtr PieceAttributes(const QString& serNo) const;

    tav::BoundText* ImportMessage() const { return txtMsg_; }

protected:
    void Scan() override { ScanSerNo(); }

private:
    void Form_Load();
    bool RefuseImportInView() const;
    void AfterImport(const QString& result, int firstRow);

    tav::BoundText* txtMsg_ = nullptr;
};

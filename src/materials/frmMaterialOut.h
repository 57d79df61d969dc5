#pragma once
// The material issue bills: frmMetalMtrOut (model "MetalMtrOut", prefix "JLCK") and frmStoneMtrOut
// (model "StoneMtrOut", prefix "SLCK"), one window class on its variant. A header (issuing
// department, issue type, supplier) and listGrid of the stock rows that leave; lines come from the
// scan box, the material stock picker or the serial filter and always go after the lines already
// there. The server fills and checks the lines at the save and takes them out of stock at the check.

#include "BillWindow.h"

#include <QStringList>

struct MaterialOutVariant
{
    QString formName;
    QString title;
    QString model;
    QString prefix;
    QString materialType; // "metalmtr" / "stonemtr"
    QString codeColumn;
    const char* pickerButton;
    const char* filterButton;
    QStringList columns;

    static const MaterialOutVariant& Metal();
    static const MaterialOutVariant& Stone();
};

class frmMaterialOut : public BillWindow
{
    Q_OBJECT

public:
    explicit frmMaterialOut(const MaterialOutVariant& variant, QWidget* parent = nullptr);
    ~frmMaterialOut() override;

    // The stock pickers hand back the rows they appended (with the two numbers) or say they closed
    // (without); neither needs anything of this window.
    using BillWindow::InputSerNoCallBack;
    Q_INVOKABLE void InputSerNoCallBack() {}

    void OpenStockPicker();
    void OpenSerialFilter();

protected:
    void AfterNew() override;
    void AfterEdit() override;
    void Scan() override;

private:
    QString DeptNo() const;

    const MaterialOutVariant& v_;
};

#pragma once
// The system parameters "参数设置": company name and telephone, department, default payment method,
// validity periods, decimal places, a few defaults of goods receipt and the SMS gateway (address and
// time-out), kept on the server. OK sends every value in one call and then offers to start the
// program over so that they take effect. Administrators open it from the main window's 系统 menu.

#include <QDialog>
#include <memory>

class frmParameter : public QDialog
{
    Q_OBJECT

public:
    explicit frmParameter(QWidget* parent = nullptr);
    ~frmParameter() override;

    // The choice lists and the stored values; each failing step leaves its fields as they were.
    void Form_Load();
    // OK: true when the server took the values (the restart question then follows); a refusal is
    // shown with the server's text and the window stays open, as is a list's text that names none of
    // its rows.
    bool cmdok_Click();
    // The values in the order the server takes them (name, value, name, value …).
    QVariantList CollectValues() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    bool RefuseUnknownChoice();

    struct Private;
    std::unique_ptr<Private> d;
};

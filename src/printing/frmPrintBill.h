#pragma once
// The bill print chooser: the templates of one bill kind (the base template named after the bill's
// model name and its variants). Preview and Print each open a new print window on the chosen
// template with the parameter "billName" = the bill window's caption; the bill's data reaches the
// template through the working tables the bill framework keeps filled. One chooser serves the
// whole program.

#include <QPointer>
#include <QWidget>

class QComboBox;
class QPushButton;

class frmPrintBill : public QWidget
{
    Q_OBJECT

public:
    explicit frmPrintBill(QWidget* parent = nullptr);
    ~frmPrintBill() override;

    // The program's chooser: the open one, else a new one.
    static frmPrintBill* Instance();

    Q_INVOKABLE void ShowForm(QWidget* frm, const QString& Report_name, const QString& bill_name,
                              const QString& caption);

    QComboBox* TemplateList() const { return cmbModule_; }
    QString GetSelectedReportName() const;
    // The buttons' work: 0 previews, 1 prints at once; the chooser closes either way.
    void PrintWith(int printMode);
    // A family without its base template: the base layout drawn from the bill on screen becomes the
    // base template, and the print window opens on it with the designer. False when there is no
    // bill on screen to draw it from, or the family already has its template.
    bool NewFromBaseLayout();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();
    void UpdateNewTemplate();

    QPointer<QWidget> caller_;
    QString reportName_;
    QString billName_;
    QString caption_;
    bool loaded_ = false;
    QComboBox* cmbModule_ = nullptr;
    QPushButton* newTemplate_ = nullptr;
};

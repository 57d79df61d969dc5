#pragma once
// Label printing: the pieces of a bill (the label buttons of the bill windows pass their bill
// number) or of a serial range, listed as the server answers them; a query adds its pieces below
// those already listed. The label rows go to the "LabelPrint" template in the shared print window
// (all pieces, or the current one) or to the outside label program. One window serves every
// caller.

#include "LabelRows.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class frmPrint;

namespace tav {
class Grid;
}

class frmLabelPrint : public QWidget
{
    Q_OBJECT

public:
    explicit frmLabelPrint(QWidget* parent = nullptr);
    ~frmLabelPrint() override;

    // Shows the window with the three texts in its boxes, empties the list and queries.
    Q_INVOKABLE void ShowForm(const QString& billNo, const QString& beginSerNo, const QString& endSerNo);

    // The buttons' work, for the buttons and for callers.
    void QueryLabels();
    void ClearGrid();
    void PrintAll();
    void PrintCurrent();
    void ShellLabelProgram();
    void ConfigGrid();

    tav::Grid* listGrid() const { return listGrid_; }
    QLineEdit* txtData(int index) const;
    // The print window of the template route; nullptr before the first print.
    frmPrint* PrintWindow() const;
    bool AllowCost() const { return allowCost_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();
    void PrintRows(bool allPieces);
    LabelRows::CostTest HiddenCost() const;
    void ShowLinePicture();

    QLineEdit* txtData_[3] = {};
    tav::Grid* listGrid_ = nullptr;
    QPointer<frmPrint> printWindow_;
    bool allowCost_ = false;
    int lastPictureRow_ = -1;
};

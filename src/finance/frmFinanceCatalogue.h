#pragma once
// The finance catalogues: income items (frmIncome), outlay items (frmOutlay) and financial accounts
// (frmAccount), one window class with three settings. The kinds of the catalogue's code list stand as
// a tree on the left; the items of the kind chosen are edited, reordered and saved together as one
// document of the catalogue's model, keyed by the kind number. A new item is numbered from the
// kind's series the first time one of its cells is committed.

#include "formHandler.h"

#include <QString>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace tav {
class BoundButton;
class BoundContainer;
class BoundText;
class Grid;
} // namespace tav

struct FinanceCatalogue
{
    QString formName;
    QString title;
    QString model;
    QString kindList;   // the code list of tbKind_dtl whose entries are the kinds
    QString keyPrefix;  // one character before the kind number in a tree key
    QString noColumn;
    QString nameColumn;
    QString series;     // the number series of new items
    bool bindCustomer = false;

    static FinanceCatalogue Income();
    static FinanceCatalogue Outlay();
    static FinanceCatalogue Account();
};

class frmFinanceCatalogue : public QWidget
{
    Q_OBJECT

public:
    explicit frmFinanceCatalogue(const FinanceCatalogue& catalogue, QWidget* parent = nullptr);
    ~frmFinanceCatalogue() override;

    formHandler& Handler() { return handler_; }
    QTreeWidget* Tree() const { return tvMain; }
    tav::Grid* ListGrid() const { return listGrid; }
    // The kind shown, whose items edit and save act on.
    QString KindNo() const;

    // The tree's node click, as the user's.
    void tvMain_NodeClick(QTreeWidgetItem* node);

private:
    void BuildLayout();
    void Form_Load();
    void RefreshKindTree();
    void ShowKind(QTreeWidgetItem* node);
    void cmdedit_Click();
    bool cmdsave_Click();
    void NumberItem(int row);

    FinanceCatalogue def_;
    formHandler handler_;
    QTreeWidgetItem* shown_ = nullptr;

    tav::BoundText* txtType_no = nullptr;
    QTreeWidget* tvMain = nullptr;
    tav::Grid* listGrid = nullptr;
    tav::BoundButton* cmdedit = nullptr;
    tav::BoundContainer* Frame1 = nullptr;
};

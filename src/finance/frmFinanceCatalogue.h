#pragma once
// The finance catalogues: income items (frmIncome), outlay items (frmOutlay) and financial accounts
// (frmAccount), one window class with three settings. The kinds of the catalogue's code list stand as
// a tree on the left; the items of the kind chosen are edited, reordered and saved together as one
// document of the catalogue's model, keyed by the kind number. A new item is numbered from the
// kind's series the first time one of its cells is committed.

#include "RecordWindow.h"

#include <QString>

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

class frmFinanceCatalogue : public RecordWindow
{
    Q_OBJECT

public:
    explicit frmFinanceCatalogue(const FinanceCatalogue& catalogue, QWidget* parent = nullptr);
    ~frmFinanceCatalogue() override;

    tav::Grid* ListGrid() const { return RecordGrid(); }
    // The kind shown, whose items edit and save act on.
    QString KindNo() const;

    // The tree's node click, as the user's.
    void tvMain_NodeClick(QTreeWidgetItem* node) { NodeClicked(node); }

protected:
    void NodeClicked(QTreeWidgetItem* node) override;
    void OnEdit() override;
    bool OnSave() override;

private:
    void Form_Load();
    void RefreshKindTree();
    void ShowKind(QTreeWidgetItem* node);
    void NumberItem(int row);

    FinanceCatalogue def_;
    QTreeWidgetItem* shown_ = nullptr;
};

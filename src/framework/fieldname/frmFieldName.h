#pragma once
// The field-dictionary editor: on the left the module tree, on the right the dictionary rows of the
// module clicked (captions, control kinds, number formats, focus, mandatory and visible flags),
// edited and saved together as one bill of model "fieldName" keyed by the module number.

#include "formHandler.h"

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QLineEdit;

namespace tav {
class BoundButton;
class BoundContainer;
class BoundText;
class Grid;
} // namespace tav

class frmFieldName : public QWidget
{
    Q_OBJECT

public:
    explicit frmFieldName(QWidget* parent = nullptr);
    ~frmFieldName() override;

    formHandler& Handler() { return handler_; }

private:
    void BuildLayout();
    void Form_Load();
    void BuildTree();
    void tvMain_NodeClick(QTreeWidgetItem* node);
    bool cmdsave_Click();
    void ListGrid_DblClick();

    formHandler handler_;

    tav::BoundText* txtType_no = nullptr;
    QTreeWidget* tvMain = nullptr;
    tav::Grid* ListGrid = nullptr;
    tav::BoundButton* cmdedit = nullptr;
    tav::BoundButton* cmdsave = nullptr;
    tav::BoundButton* cmdcancel = nullptr;
    tav::BoundButton* cmdExit = nullptr;
    tav::BoundContainer* frameRow = nullptr;
};

#pragma once
// The field-dictionary editor: on the left the module tree, on the right the dictionary rows of the
// module clicked (captions, control kinds, number formats, focus, mandatory and visible flags),
// edited and saved together as one bill of model "fieldName" keyed by the module number.

#include "RecordWindow.h"

class frmFieldName : public RecordWindow
{
    Q_OBJECT

public:
    explicit frmFieldName(QWidget* parent = nullptr);
    ~frmFieldName() override;

protected:
    void NodeClicked(QTreeWidgetItem* node) override;
    bool OnSave() override;

private:
    void Form_Load();
    void ListGrid_DblClick();
};

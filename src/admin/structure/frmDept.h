#pragma once
// The shop structure: one tree of the company's groups, levels, departments, counters and trays,
// and beside it the frame of the node chosen (a level frame for groups and levels, a department
// frame, a counter frame for counters and trays), each read and saved by procedures of its own.
// The window is a document of model "dept" of the bill framework, whose modes, rights and edit
// lock it takes.

#include "formHandler.h"

#include <QWidget>
#include <memory>

class frmDept : public QWidget
{
    Q_OBJECT

public:
    explicit frmDept(QWidget* parent = nullptr);
    ~frmDept() override;

    formHandler& Handler();
    // The kind of record the window shows or edits ("DeptLevel", "Dept", "StoreBox"; "" before the first).
    QString CurrentKind() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

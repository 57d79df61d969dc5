#pragma once
// List of rows from a row source, one row selected at a time; its text is the list field of the
// selected row and its bound text the code.

#include "RowSource.h"

#include <QTableView>

namespace tav {

class BoundList : public QTableView, public RowSourceControl
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(QString listField READ listField WRITE setListField)
    Q_PROPERTY(QString boundColumn READ boundColumn WRITE setBoundColumn)
    Q_PROPERTY(QString layoutName READ layoutName WRITE setLayoutName)
    Q_PROPERTY(QString boundText READ boundText WRITE setBoundText)

public:
    explicit BoundList(QWidget* parent = nullptr);

    QString text() const { return rowText(selectedRow()); }
    void setSelectedRow(int row) override;

signals:
    void selectedRowChanged(int row);

protected:
    void selectionChangedHook() override;
    void rowsReplacedHook() override;

private:
    bool syncing_ = false;
};

} // namespace tav

#pragma once
// The designer widget: a report design drawn on the design surface, beside it the properties of
// what is selected (a box: text, data field, format, position, size, font, alignment, colour; a
// detail column: title, data field, width, format, alignment, visibility; a section: height) and
// the structure commands (add and remove boxes, add, remove and move detail columns, add and remove
// groups). It edits a design of its own; the caller takes it back with design().

#include "DesignSurface.h"
#include "ReportModel.h"

#include <QWidget>
#include <memory>

class ReportDesigner : public QWidget
{
    Q_OBJECT

public:
    explicit ReportDesigner(QWidget* parent = nullptr);
    ~ReportDesigner() override;

    void setDesign(const tav::ReportDesign& design);
    const tav::ReportDesign& design() const;
    // Takes what an editor still holds into the design (a field being typed in).
    void commitEdits();

    DesignSurface* surface() const;
    const DesignSelection& selection() const;
    bool selectBox(const QString& name);
    bool selectColumn(const QString& name);
    void selectSection(const DesignSectionRef& ref);

    // Structure. A box goes into the selected section (the first report header when none is
    // selected, inserted if the design has none) and becomes the selection.
    void addBox(tav::ReportBoxKind kind);
    void removeSelectedBox();
    // A column showing the field, after the selected column (at the end when none is selected);
    // a field the design lacks becomes a text field.
    void addColumn(const QString& field);
    void removeSelectedColumn();
    void moveSelectedColumn(int delta);
    void addGroup(const QString& field);
    void removeGroup(int index);

signals:
    void modified();

private:
    void buildPanel();
    void loadProperties();
    void applyProperties();
    void changed();

    struct Private;
    std::unique_ptr<Private> d;
};

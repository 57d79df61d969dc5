#pragma once
// The designer's drawing of a report design: its sections as bands from top to bottom (page
// header, report headers, group headers, the detail grid, group footers, report footers, page
// footer), each box at its place and size, the detail columns side by side. A click selects a box
// or a detail column; dragging a box moves it within its band. The design stays the caller's.

#include "ReportModel.h"

#include <QWidget>

// Which section a box lives in: the index counts within its kind (report headers, report
// footers) or names the group (group headers and footers).
struct DesignSectionRef
{
    tav::ReportSectionKind kind = tav::ReportSectionKind::ReportHeader;
    int index = 0;
    bool operator==(const DesignSectionRef&) const = default;
};

struct DesignSelection
{
    enum class Kind
    {
        None,
        Box,
        Column,
        Section
    };
    Kind kind = Kind::None;
    DesignSectionRef section; // Box, Section
    int index = -1;           // the box within its section, or the column
    bool operator==(const DesignSelection&) const = default;
};

// The section a reference names; nullptr when the design has none such.
tav::ReportSection* designSection(tav::ReportDesign& design, const DesignSectionRef& ref);
// The band's caption, as the surface labels it.
QString designSectionCaption(const tav::ReportDesign& design, const DesignSectionRef& ref);

class DesignSurface : public QWidget
{
    Q_OBJECT

public:
    static constexpr double PixelsPerCm = 40.0;

    explicit DesignSurface(QWidget* parent = nullptr);

    void setDesign(tav::ReportDesign* design);
    const DesignSelection& selection() const { return selection_; }
    void setSelection(const DesignSelection& selection);
    // Recomputes the size after the design changed, and repaints.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The band rectangles in the surface's pixels (for tests and the drag).
    QRect bandRect(const DesignSectionRef& ref) const;
    QRect boxRect(const DesignSectionRef& ref, int box) const;
    QRect columnRect(int column) const;

signals:
    void selectionChanged();
    void boxMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Band
    {
        bool detail = false;
        DesignSectionRef ref;
        QString caption;
        QRect area; // below the caption strip
    };
    QVector<Band> bands() const;
    double contentWidthCm() const;

    tav::ReportDesign* design_ = nullptr;
    DesignSelection selection_;
    QPoint dragFrom_;
    double dragLeft_ = 0, dragTop_ = 0;
    bool dragging_ = false;
};

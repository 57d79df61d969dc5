#pragma once
// What the template designer asks of the print window it was opened from, and all it knows of it:
// the window itself (held by a guarded pointer, as the user may close it meanwhile), its preview
// stopped while a design is written, and the saved design shown over the records the preview had.

class QWidget;

namespace tav {
struct ReportDesign;
}

class ReportPreviewHost
{
public:
    virtual QWidget* PreviewWindow() = 0;
    virtual void StopPreview() = 0;
    // The design over the shown report's records, previewed again; nothing without a shown report.
    virtual void ShowDesign(const tav::ReportDesign& design) = 0;

protected:
    ~ReportPreviewHost() = default;
};

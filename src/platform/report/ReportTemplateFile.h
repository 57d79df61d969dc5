#pragma once
// Report template files (".grf"): the design as versioned XML of our own. Reading never trusts the
// file: anything corrupt, truncated or of an unknown version is a failure with a message, and the
// design passed in is only written when the whole file was read. Writing goes through a temporary
// file that replaces the old one only when complete.

#include "ReportModel.h"

namespace tav {

inline constexpr int ReportTemplateVersion = 1;

ReportResult readReportTemplate(const QString& path, ReportDesign& design);
ReportResult writeReportTemplate(const ReportDesign& design, const QString& path);

} // namespace tav

#include "ReportHelper.h"

#include "Helper.h"
#include "MessageSeam.h"
#include "ReportPrint.h"
#include "SetData.h"

#include <QPrinter>

namespace report_helper_detail {

void showCritical(const QString& text)
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), text});
}

} // namespace report_helper_detail

void ReportHelper::CreateReportColumnsByRS(tav::Report& report, const tav::RecordSetPtr& rs,
                                           bool isBeginLowBound) const
{
    if (!rs)
        return;
    report.insertDetailGrid();
    for (int i = isBeginLowBound ? 0 : 1; i < rs->fieldCount(); ++i) {
        const tav::FieldInfo& fd = rs->field(i);
        if (report.fieldIndex(fd.name) >= 0)
            continue;
        const tav::ReportFieldType type = HelperFormats::FieldTypeIsNumeric(fd) ? tav::ReportFieldType::Float
                                          : HelperFormats::FieldTypeIsDatetime(fd)
                                              ? tav::ReportFieldType::DateTime
                                              : tav::ReportFieldType::Text;
        report.addField(fd.name, type);
        report.addColumn(fd.name, fd.name, fd.name, 1.4);
    }
}

void ReportHelper::HideCostColumn(tav::Report& report) const
{
    const Helper& h = SharedHelper();
    HideCostColumn(report, [&h](const QString& name) { return h.IsCostField(name); });
}

void ReportHelper::HideCostColumn(tav::Report& report,
                                  const std::function<bool(const QString&)>& isCostField) const
{
    for (tav::ReportColumn& c : report.design().detail.columns)
        if (isCostField(c.name))
            c.visible = false;
}

void ReportHelper::GRFetchRecordFromRecordset(tav::Report& report, const tav::RecordSetPtr& rs) const
{
    if (!rs) {
        report_helper_detail::showCritical(QStringLiteral("没有可供报表读取的记录集。"));
        return;
    }
    if (rs->isEmpty())
        return;
    struct Pair
    {
        QString field;
        int source;
    };
    QVector<Pair> pairs;
    for (const tav::ReportField& f : report.design().fields) {
        const int source = rs->fieldIndex(f.name);
        if (source >= 0)
            pairs.append({f.name, source});
    }
    for (int r = 0; r < rs->count(); ++r) {
        const int record = report.appendRecord();
        for (const Pair& p : pairs)
            report.setRecordValue(record, p.field, rs->value(r, p.source));
    }
}

void ReportHelper::SavePrintSetting(tav::Report& report, const QPrinter& printer) const
{
    report.design().page = tav::pageSettingsOf(printer);
}

bool ReportHelper::QuickPrint(tav::Report& report, QPrinter& printer) const
{
    const tav::ReportResult r = tav::printReport(report, printer);
    if (!r.ok)
        report_helper_detail::showCritical(r.error);
    return r.ok;
}

ReportHelper& SharedReportHelper()
{
    static ReportHelper instance;
    return instance;
}

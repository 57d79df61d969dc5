#include "ReportHelper.h"

#include "Helper.h"
#include "MessageSeam.h"
#include "ReportPrint.h"
#include "SetData.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSignalBlocker>

namespace report_helper_detail {

void showCritical(const QString& text)
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), text});
}

QString& reportFolderSetting()
{
    static QString folder;
    return folder;
}

constexpr int ReportParamEntries = 50;

} // namespace report_helper_detail

QString ReportHelper::ReportFolder()
{
    const QString& set = report_helper_detail::reportFolderSetting();
    if (!set.isEmpty())
        return set.endsWith(u'/') ? set : set + u'/';
    return QCoreApplication::applicationDirPath() + QStringLiteral("/rp/");
}

void ReportHelper::SetReportFolder(const QString& folder)
{
    report_helper_detail::reportFolderSetting() = folder;
}

const QString& ReportHelper::DefaultEntry()
{
    static const QString entry = QStringLiteral("默认格式");
    return entry;
}

QString ReportHelper::CreateReportFileName(const QString& reportName) const
{
    return ReportFolder() + reportName + QStringLiteral(".grf");
}

bool ReportHelper::IsValidVariantName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return false;
    return true;
}

QStringList ReportHelper::ReportVariantNames(const QString& reportName) const
{
    const QString prefix = reportName + u'-';
    const QString suffix = QStringLiteral(".grf");
    QStringList names;
    const QDir dir(ReportFolder());
    // sub-folders and hidden entries count as the listing shows them
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entries)
        if (e.size() >= prefix.size() + suffix.size() && e.startsWith(prefix, Qt::CaseSensitive) &&
            e.endsWith(suffix, Qt::CaseSensitive))
            names << e.mid(prefix.size(), e.size() - prefix.size() - suffix.size());
    return names;
}

QString ReportHelper::RenameReportVariant(const QString& reportName, const QString& from, const QString& to) const
{
    if (!IsValidVariantName(from) || !IsValidVariantName(to) || to.isEmpty())
        return QStringLiteral("模板名称无效：%1").arg(to);
    const QString source = CreateReportFileName(reportName + u'-' + from);
    const QString target = CreateReportFileName(reportName + u'-' + to);
    if (!QFileInfo(source).isFile())
        return QStringLiteral("模板“%1”不存在").arg(from);
    // also a name that differs only in letter case: on a folder that ignores case it is the same file
    if (QFileInfo::exists(target) || ReportVariantNames(reportName).contains(to, Qt::CaseInsensitive))
        return QStringLiteral("模板“%1”已存在").arg(to);
    QFile file(source);
    if (!file.rename(target))
        return file.errorString();
    return {};
}

void ReportHelper::GetReportListNameIntoCombo(QComboBox* combo, const QString& reportName) const
{
    if (!combo)
        return;
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(ReportVariantNames(reportName));
    combo->addItem(DefaultEntry());
    combo->setCurrentIndex(0);
}

void ReportHelper::ClearReportParams()
{
    params_.clear();
}

void ReportHelper::FillReportParams(const QVariantList& values)
{
    if (params_.isEmpty())
        params_ << QStringLiteral("companyName") << SetData::MessageTitle();
    for (qsizetype j = 0; j < values.size(); j += 2) {
        if (params_.size() / 2 >= report_helper_detail::ReportParamEntries)
            break;
        const QVariant& value = j + 1 < values.size() ? values[j + 1] : QVariant();
        params_ << values[j].toString() << (value.isNull() ? QString() : value.toString());
    }
}

void ReportHelper::SetReportParams(tav::Report& report)
{
    ApplyReportParameters(report, params_);
    ClearReportParams();
}

void ReportHelper::ApplyReportParameters(tav::Report& report, const QStringList& pairs)
{
    for (tav::ReportParameter& p : report.design().parameters) {
        const QString name = p.name.trimmed();
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i].trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                p.value = pairs[i + 1].trimmed();
                break;
            }
    }
}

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

// The class ldexcel and the library's entry points for the component registration
// (ComponentRegistry.h).

#include "ldexcel.h"

#include "ComponentRegistry.h"
#include "MessageSeam.h"
#include "SheetportTemplates.h"
#include "Workbook.h"

#include <QFileInfo>

namespace sheetport {

namespace {

const char* const kLdExcelClass = "Sheetport.ldExcel";

// A blank path, a missing file and a folder all count as not given.
bool fileGiven(const QString& path)
{
    return !path.trimmed().isEmpty() && QFileInfo(path).isFile();
}

// Returns false so that a caller can show the message and leave in one statement.
bool checkFailed(const QString& text)
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, QStringLiteral("错误"), text});
    return false;
}

// Differs from checkFailed in its title: this one carries a description of what went wrong rather
// than a fixed text about an input file.
bool reportFailure(const QString& description)
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, QStringLiteral("Sheetport Error"), description});
    return false;
}

// The text is built on the first call and shared by the checks for a missing file and for one that
// cannot be used.
const QString& templateMessage()
{
    static const QString text = QStringLiteral("模板文件不存在或不正确！");
    return text;
}

const QString& importMessage()
{
    static const QString text = QStringLiteral("导入文件不存在或不正确！");
    return text;
}

class LdExcelObject final : public ldexcel
{
public:
    bool ExportToFile(const QString& ModeFile, const QString& TargetFile, const tav::RecordSetPtr& MainRs,
                      const tav::RecordSetPtr& DetailRs1) override
    {
        if (!fileGiven(ModeFile))
            return checkFailed(templateMessage());
        // The record sets are lent as plain pointers for the length of the call, and a null set is
        // passed on as null.
        const ExportResult result = exportTemplate(ModeFile, TargetFile, MainRs.get(), DetailRs1.get());
        switch (result.outcome) {
        case ExportResult::Outcome::Done:
            return true;
        // A template that exists but is refused gets the same message as a missing one; a failure
        // leaves the switch and shows its own description.
        case ExportResult::Outcome::TemplateRefused:
            return checkFailed(templateMessage());
        case ExportResult::Outcome::Failed:
            break;
        }
        return reportFailure(result.error);
    }

    bool ImportFile(const QString& ModelFile, const QString& TargetFile, tav::RecordSetPtr* MainRs,
                    tav::RecordSetPtr* DetailRs) override
    {
        // The checks return at the first failure, so the user sees one message even when both
        // files are missing.
        if (!fileGiven(ModelFile))
            return checkFailed(templateMessage());
        if (!fileGiven(TargetFile))
            return checkFailed(importMessage());
        // A file that is there but no workbook gets the same answer as a missing one.
        const tav::WorkbookReadResult model = tav::readWorkbook(ModelFile);
        if (!model.ok)
            return checkFailed(templateMessage());
        const tav::WorkbookReadResult data = tav::readWorkbook(TargetFile);
        if (!data.ok)
            return checkFailed(importMessage());
        // The first sheet of the model is matched against the first sheet of the data. front()
        // needs a sheet to be there, which is why both ok flags are tested before.
        ImportedSets sets = importByTemplate(model.workbook.sheets.front(), data.workbook.sheets.front());
        // Either output may be null when the caller has no use for it. They are written after both
        // workbooks were read, so a false return leaves the caller's sets as they were.
        if (MainRs)
            *MainRs = std::move(sets.main);
        if (DetailRs)
            *DetailRs = std::move(sets.detail);
        return true;
    }
};

} // namespace

} // namespace sheetport

extern "C" __attribute__((visibility("default"))) void* tavaro_sheetport_create(const char* className)
{
    // Case does not matter in the class name; an unknown class yields null.
    if (QString::fromUtf8(className).compare(QLatin1String(sheetport::kLdExcelClass), Qt::CaseInsensitive) != 0)
        return nullptr;
    // The void pointer stands for the ldexcel interface, so it must be cast back to that type.
    return static_cast<sheetport::ldexcel*>(new sheetport::LdExcelObject);
}

extern "C" __attribute__((visibility("default"))) int tavaro_sheetport_register()
{
    // The address of a function in this library is the handle by which its own path is found.
    const QString self = tav::components::libraryPathOf(reinterpret_cast<const void*>(&tavaro_sheetport_create));
    return tav::components::registerClass(QString::fromLatin1(sheetport::kLdExcelClass), self,
                                          QStringLiteral("tavaro_sheetport_create"))
               ? 0
               : 1;
}

extern "C" __attribute__((visibility("default"))) int tavaro_sheetport_unregister()
{
    const QString self = tav::components::libraryPathOf(reinterpret_cast<const void*>(&tavaro_sheetport_create));
    return tav::components::unregisterLibrary(self) ? 0 : 1;
}

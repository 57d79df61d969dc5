#include "Helper.h"

#include "FormRegistry.h"
#include "ServerDataConnection.h"
#include "SetDataMessages.h"

#include <memory>
#include <optional>

namespace {
std::unique_ptr<Helper>& shared()
{
    static std::unique_ptr<Helper> h;
    return h;
}

// The message table's entry of the key from the shared Helper's copy, when there is a Helper.
std::optional<QVariant> cachedMessageOfShared(const QString& key)
{
    if (const Helper* h = ExistingSharedHelper())
        return h->CachedMessage(key);
    return std::nullopt;
}

// A drop-down list's columns under the captions of the shared Helper's dictionary.
void dressListOfShared(const QWidget* control, QVector<tav::ListColumn>& columns)
{
    if (const Helper* h = ExistingSharedHelper())
        h->DressListColumns(HelperDepts::FormNameOf(control), columns,
                            control ? control->property(tav::RowSourceControl::CaptionKeyProperty).toString() : QString());
}

void tellFormUnavailable(const QString& formName)
{
    Helper& helper = SharedHelper();
    helper.ShowMessage(QStringLiteral("main.function.notAvailable"), {helper.GetFormCaption(formName)});
}
} // namespace

// Each member group is handed the groups it asks things of, as references to other bases of this same
// object: they live exactly as long as the group that holds them.
Helper::Helper()
    : HelperMessages(static_cast<const HelperCaches&>(*this)),
      HelperFormats(static_cast<const HelperCaches&>(*this)),
      HelperProcedures(static_cast<const HelperMessages&>(*this)),
      HelperRegistry(*this, *this, *this),
      HelperStock(*this, *this),
      HelperLookups(*this, *this),
      HelperDepts(*this, *this)
{
    // The layers below find the Helper's messages and captions through these hooks rather than by
    // including it; the hooks ask for the shared Helper when they are called, and stay set when this
    // one goes (so nothing is touched while the program's statics are taken down).
    ServerDataConnection::SetMessageSource(&cachedMessageOfShared);
    tav::RowSourceControl::setListDressing(&dressListOfShared);
    FormRegistry::instance().SetUnavailableNotice(&tellFormUnavailable);
}

Helper::~Helper() = default;

Helper& SharedHelper()
{
    if (!shared()) {
        // Held before the caches load, so that anything the loading asks of the shared Helper
        // (a message box of a failed statement) finds this one instead of making another.
        shared() = std::make_unique<Helper>();
        shared()->LoadCaches();
    }
    return *shared();
}

Helper* ExistingSharedHelper()
{
    return shared().get();
}

void ReleaseSharedHelper()
{
    shared().reset();
}

QString SetData::GetMessageText(const QString& messageID)
{
    return SharedHelper().BuildMessage(messageID);
}

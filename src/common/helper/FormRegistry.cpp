/*
 * Keeps the program's windows by form name and makes them on demand. A factory is accepted only
 * for a name in one of two fixed lists; the first request for the window runs it, and later
 * requests get the same window for as long as it lives. Opening a window adds two installed hooks
 * to this: one tells the user that a name has no window, the other brings the window to the front.
 * Creators are a separate table whose windows are not remembered.
 */
#include "FormRegistry.h"
#include "FormRegistryNames.h"


#include <QSet>
#include <QWidget>

FormRegistry& FormRegistry::instance()
{
    // Built on the first call, so code that registers during program start finds it ready whatever
    // the order of start-up.
    static FormRegistry r;
    return r;
}

const QStringList& FormRegistry::FormNames()
{
    static const QStringList names = {
        "frmKind",
        "frmSendMsg",
        "frmDept",
        "frmCustomer",
        "frmGoodsMoveBox",
        "frmGoodsCheckIn",
        "frmFieldName",
        "frmRight",
        "frmGoodsMove",
        "frmGoodsIn",
        "frmGoodsSale",
        "frmGoodsSelfSale",
        "frmGoodsCheckStock",
        "frmGoodsOut",
        "frmGoodsReturn",
        "frmVip",
        "frmVipPointsTypeManage",
        "frmVIPPointsRecharge",
        "frmEmployee",
        "frmVipAjustPoint",
        "frmVipExchangeGift",
        "frmGoodsKind",
        "frmVipGrade",
        "frmGoodsHistoryStock",
        "frmGoods",
        "frmDiscount",
        "frmGoodsModifyPrice",
        "frmGoodsOutFactory",
        "frmMarketContract",
        "frmTempMarketContract",
        "frmGoodsInSettlement",
        "frmGoodsWholesale",
        "frmSerNoFlow",
        "frmGoodsPrice",
        "frmTempGoodsPrice",
        "frmCashTicketManage",
        "frmMetalMtrIn",
        "frmMetalMtrOut",
        "frmStoneMtrIn",
        "frmStoneMtrOut",
        "frmGoodsStyle",
        "frmSettlement",
        "frmCustomerRepairManagement",
        "frmCustomerRepair",
        "frmFeeManagement",
        "frmAccountMgr",
        "frmMaterialToAmt",
        "frmStockWarnSetting",
        "frmGoodsSplit",
        "frmGoodsModify",
        "frmAdjustGoodsStock",
        "frmMantissaSetting",
        "frmEntrustInImport",
        "frmAccount",
        "frmIncomeManagement",
        "frmOutlayManagement",
        "frmTransferAccount",
        "frmIncome",
        "frmOutlay",
        "frmAccountSettlement",
        "frmGoodsReturnFactory",
        "frmOnlineOrderManage",
    };
    return names;
}

// The shell's own windows, and side windows that a bill opens for itself (the material detail of
// a receipt line, the label printing of the goods windows), are opened by name too, but are no
// modules of the tree.
static const QSet<QString>& shellNames()
{
    static const QSet<QString> shell = {
        QStringLiteral("frmMDImain"),
        QStringLiteral("frmConfig"),
        QStringLiteral("frmGoodsInMaterial"),
        QStringLiteral("frmLabelPrint"),
        QStringLiteral("frmQueryVIP"),
        QStringLiteral("frmGoodsSaleAccount"),
        QStringLiteral("frmGoodsSaleMan"),
        QStringLiteral("frmGoodsSaleReturn"),
        QStringLiteral("frmAdvanceConditon"),
        QStringLiteral("frmBalanceSet"),
        QStringLiteral("frmParameter"),
        QStringLiteral("frmQuery"),
    };
    return shell;
}

// An empty factory is refused like an unknown name. Registering a name again replaces its factory,
// but a window already made stays in use until it is deleted.
bool FormRegistry::Register(const QString& formName, Factory factory)
{
    static const QSet<QString> listed(FormNames().cbegin(), FormNames().cend());
    if (!factory || !(listed.contains(formName) || shellNames().contains(formName)))
        return false;
    factories_.insert(formName, std::move(factory));
    return true;
}

bool FormRegistry::IsRegistered(const QString& formName) const
{
    return factories_.contains(formName);
}

QWidget* FormRegistry::Window(const QString& formName)
{
    const auto factory = factories_.constFind(formName);
    if (factory == factories_.cend())
        return nullptr;
    // The first request adds a null entry here. QPointer also turns null when its window is
    // deleted, so a new name and a closed window both lead to the factory. A factory that gives
    // nullptr is asked again next time.
    QPointer<QWidget>& window = windows_[formName];
    if (!window)
        window = (*factory)();
    return window;
}

QString FormRegistry::NameOf(const QWidget* window) const
{
    if (!window)
        return {};
    // Entries of deleted windows hold null and cannot match, because window is not null here.
    for (auto it = windows_.cbegin(); it != windows_.cend(); ++it)
        if (it.value() == window)
            return it.key();
    return {};
}

void FormRegistry::RegisterCreator(const QString& name, Factory factory)
{
    // An empty factory takes the creator away, where Register would refuse it.
    if (factory)
        creators_.insert(name, std::move(factory));
    else
        creators_.remove(name);
}

QWidget* FormRegistry::Create(const QString& name) const
{
    const auto creator = creators_.constFind(name);
    return creator == creators_.cend() ? nullptr : (*creator)();
}

void FormRegistry::SetPresenter(Presenter presenter)
{
    presenter_ = std::move(presenter);
}

void FormRegistry::Present(QWidget* window) const
{
    if (!window)
        return;
    if (presenter_)
        presenter_(window);
    else
        window->show();
}

// A window with a parent is left to that parent. The null test inside the loop matters because
// deleting one window may delete another in the table. The notice for unavailable windows stays
// installed.
void FormRegistry::Clear()
{
    for (const QPointer<QWidget>& w : std::as_const(windows_))
        if (w && !w->parentWidget())
            delete w.data();
    windows_.clear();
    factories_.clear();
    creators_.clear();
    presenter_ = nullptr;
}

void FormRegistry::SetUnavailableNotice(Notice notice)
{
    unavailable_ = std::move(notice);
}

QWidget* FormRegistry::Open(const QString& formName, bool present)
{
    QWidget* window = Window(formName);
    if (!window) {
        if (unavailable_)
            unavailable_(formName);
        return nullptr;
    }
    if (present)
        Present(window);
    return window;
}

QWidget* FormRegistry::OpenShowForm(const QString& formName, bool present, QGenericArgument a0,
                                    QGenericArgument a1, QGenericArgument a2, QGenericArgument a3)
{
    QWidget* window = Open(formName, present);
    // ShowForm is looked up by name at run time, so it must be a slot or Q_INVOKABLE whose
    // parameter types match the arguments. It runs after the window was presented and before this
    // method returns.
    if (window)
        QMetaObject::invokeMethod(window, "ShowForm", Qt::DirectConnection, a0, a1, a2, a3);
    return window;
}

QStringList RegisteredFormNames()
{
    QStringList names;
    const FormRegistry& registry = FormRegistry::instance();
    for (const QString& name : FormRegistry::FormNames())
        if (registry.IsRegistered(name))
            names << name;
    for (const QString& name : shellNames())
        if (registry.IsRegistered(name))
            names << name;
    // The shell names come from a QSet, which has no fixed order; sorting makes the result the
    // same in each run.
    names.sort();
    return names;
}

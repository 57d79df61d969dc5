/*
 * Attaches to an entry field a function that takes back its refused value, and marks windows that
 * are being stepped back from. The function lives in a named child object of the field, and the
 * mark is a dynamic property, so neither needs a registry. A hold ends by being released, which
 * drops the function, or by being given up, which runs it.
 */
#include "RefusedValue.h"

#include <QObject>
#include <QVariant>
#include <QWidget>

namespace tav {
namespace {

const char* const SteppingBackProperty = "tavSteppingBack";

// The way back of one field, kept as its child: it goes with the field.
class RefusedHold : public QObject
{
public:
    RefusedHold(QWidget* field, std::function<void()> giveUp) : QObject(field), giveUp_(std::move(giveUp))
    {
        setObjectName(QStringLiteral("tavRefusedValue"));
    }

    // Runs the way back once; the hold is gone after it.
    void giveUp()
    {
        // The function is moved out and the hold detached before it runs, so during the call the
        // field no longer counts as holding, and a new hold made there survives. deleteLater()
        // keeps this object alive until the call is over.
        const std::function<void()> back = std::move(giveUp_);
        giveUp_ = nullptr;
        deleteLater();
        setParent(nullptr);
        if (back)
            back();
    }

private:
    std::function<void()> giveUp_;
};

RefusedHold* holdOf(const QWidget* field)
{
    return field
               ? field->findChild<RefusedHold*>(QStringLiteral("tavRefusedValue"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

} // namespace

void holdRefused(QWidget* field, std::function<void()> giveUp)
{
    if (!field)
        return;
    // One hold per field: the earlier function is dropped without being run.
    releaseRefused(field);
    new RefusedHold(field, std::move(giveUp));
}

void releaseRefused(QWidget* field)
{
    if (RefusedHold* hold = holdOf(field)) {
        // Detached at once, since the deletion is deferred and holdOf() would still find it until
        // then.
        hold->setParent(nullptr);
        hold->deleteLater();
    }
}

bool holdsRefused(const QWidget* field)
{
    return holdOf(field) != nullptr;
}

bool giveUpRefused(QWidget* field)
{
    RefusedHold* hold = holdOf(field);
    if (!hold)
        return false;
    hold->giveUp();
    return true;
}

void giveUpRefusedIn(QWidget* root)
{
    if (!root)
        return;
    // Collected before any function runs, with guarded pointers, because a function may delete
    // other fields of the list.
    QList<QPointer<QWidget>> fields{root};
    for (RefusedHold* hold : root->findChildren<RefusedHold*>(QStringLiteral("tavRefusedValue")))
        if (auto* field = qobject_cast<QWidget*>(hold->parent()); field && field != root)
            fields << field;
    for (const QPointer<QWidget>& field : fields)
        if (field)
            giveUpRefused(field);
}

SteppingBack::SteppingBack(QWidget* window) : window_(window)
{
    if (!window_)
        return;
    // When scopes are nested on one window, the inner one finds the mark set and leaves its
    // removal to the outer one.
    already_ = window_->property(SteppingBackProperty).toBool();
    window_->setProperty(SteppingBackProperty, true);
}

SteppingBack::~SteppingBack()
{
    if (window_ && !already_)
        window_->setProperty(SteppingBackProperty, QVariant());
}

bool isSteppingBack(const QWidget* widget)
{
    // parentWidget() also leads out of a dialog to its owner, so a dialog opened over a marked
    // window counts too.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(SteppingBackProperty).toBool())
            return true;
    return false;
}

} // namespace tav

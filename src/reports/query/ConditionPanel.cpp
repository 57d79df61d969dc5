/*
 * Two parallel lists, controls and captions, carry the panel; a null caption marks an adopted
 * control that takes no place. Conditions are added first, then the rights are applied to them by
 * name, which also lays the panel out. A list condition holds its text and, in the second tag, its
 * code: the code is stored when the focus leaves and is read when a condition below gains the
 * focus, while a change of text empties the conditions below. Layout is computed in twips, turned
 * into pixels when widgets move, and a new height is announced by signal.
 */
#include "ConditionPanel.h"

#include "WindowFit.h"

#include <algorithm>

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "ConditionLayout.h"
#include "Decimal.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "WindowFit.h"

#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace {
namespace condition_panel {

constexpr int ControlWidth = 1800;
constexpr int ControlHeight = 300;
const char* const FixedProperty = "fixedByRights";
const char* const CaptionProperty = "conditionCaption";

// Conditions whose list follows the code of the condition above them.
struct Dependents
{
    const char* changed;
    QVector<const char*> emptied;
};
// Each row names all the conditions below the changed one, not just the next: emptying a combo
// whose text is already empty emits no textChanged, so the cascade cannot rest on the signals. The
// search stops at the first match, so a name must have a single row.
const Dependents ChainTable[] = {
    {"dept_level1", {"dept_level", "dept_no", "store_no", "box_no"}},
    {"dept_level", {"dept_no", "store_no", "box_no"}},
    {"dept_no", {"store_no", "box_no"}},
    {"store_no", {"box_no"}},
    {"account_type_no", {"account_item_no"}},
    {"fAccount_type_no", {"fAccount_no"}},
};

// The department choices the rights fix, from the widest; the rights row's column for each.
struct RightFix
{
    // The lowest right_level that fixes this choice: level 3 meets 2 and 3, so dept_level1 and
    // dept_level are fixed and dept_no stays open.
    int fromLevel;
    const char* param;
    const char* column;
};
const RightFix RightFixes[] = {
    {2, "dept_level1", "dept_level1_no"},
    {3, "dept_level", "dept_level_no"},
    {4, "dept_no", "dept_no"},
};

// Cuts only a trailing "_no": "store_no" gives "store", while "dept_level1" is returned unchanged.
QString baseName(const QString& field)
{
    return field.endsWith(QStringLiteral("_no")) ? field.left(field.size() - 3) : field;
}

int twipsToPx(int twips)
{
    return tav::twipsToPixels(twips);
}

} // namespace condition_panel
} // namespace

ConditionPanel::ConditionPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("C1ECondition"));
}

ConditionPanel::~ConditionPanel() = default;

// Creates the control, gives it its default and appends it with its caption, but places nothing:
// LayoutConditionPanel has to run afterwards. A list is loaded right here, so SetReportModelNo
// must come before the first list condition.
QWidget* ConditionPanel::AddCondition(const QString& param, const QString& caption, const QString& kind)
{
    using namespace condition_panel;
    const QString k = kind.trimmed();
    // Read before the append, so it equals the control's later position in controls_.
    const int index = conditionCount();
    QWidget* control = nullptr;
    if (k == u"TDBDate") {
        auto* date = tav::createEntry<tav::BoundDate>(this, "TDBDate", index, param);
        date->setDate(QDate::currentDate());
        control = date;
    } else if (k == u"TDBNumber") {
        auto* number = tav::createEntry<tav::BoundNumber>(this, "TDBNumber", index, param);
        number->setValue(tav::Decimal(0));
        control = number;
    } else if (k == u"TDBCombo") {
        auto* combo = tav::createEntry<tav::BoundCombo>(this, "TDBCombo", index, param);
        // Bound before it is chained, so nothing the binding does to the text can empty other
        // conditions.
        BindConditionCombo(combo);
        ChainCombo(combo);
        control = combo;
    } else {
        // unknown kinds too: every parameter needs a control to send its value from
        control = tav::createEntry<tav::BoundText>(this, "TDBText", index, param);
    }
    control->setProperty(CaptionProperty, caption);
    control->setToolTip(caption);
    // the designed width, widened where it would not hold eight characters and a drop-down button
    control->setFixedSize(std::max(twipsToPx(ControlWidth), tav::entryMinWidth(control)), twipsToPx(ControlHeight));
    if (!controls_.isEmpty())
        QWidget::setTabOrder(controls_.last(), control);
    control->installEventFilter(this);
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("lblCondition"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls_.append(control);
    captions_.append(label);
    control->show();
    label->show();
    return control;
}

// The null caption keeps both lists the same length and is what layout and ClearConditions test to
// pass over this control.
void ConditionPanel::AdoptCondition(QWidget* control)
{
    controls_.append(control);
    captions_.append(nullptr);
}

QWidget* ConditionPanel::FindConditionControl(const QString& name) const
{
    for (QWidget* w : controls_)
        if (tav::dataFieldOf(w) == name)
            return w;
    return nullptr;
}

tav::BoundCombo* ConditionPanel::FindConditionCombo(const QString& name) const
{
    return qobject_cast<tav::BoundCombo*>(FindConditionControl(name));
}

// Answers from the second tag, not from the text: what is being typed counts only after the combo
// has lost the focus.
QString ConditionPanel::GetComboCode(const QString& name) const
{
    const tav::BoundCombo* combo = FindConditionCombo(name);
    return combo ? combo->secondTag() : QString();
}

void ConditionPanel::ClearConditionCombo(const QString& name)
{
    tav::BoundCombo* combo = FindConditionCombo(name);
    if (!combo || IsFixed(combo))
        return;
    // keeps its caption: the tag of this window's combos carries nothing else
    SharedHelper().ClearTDBCombo(combo, false);
}

// The code goes straight into the tag, because a hidden combo gets no focus to lose. Setting the
// text can emit textChanged and empty the conditions below, which spares those already marked as
// fixed.
void ConditionPanel::FixConditionCombo(tav::BoundCombo* combo, const QString& code)
{
    if (!combo)
        return;
    combo->setProperty(condition_panel::FixedProperty, true);
    combo->setSecondTag(code);
    combo->setText(code);
    combo->setEnabled(false);
    combo->hide();
}

// A property that was never set reads as false, so ordinary controls need no preparation.
bool ConditionPanel::IsFixed(const QWidget* control)
{
    return control && control->property(condition_panel::FixedProperty).toBool();
}

void ConditionPanel::BindConditionCombo(tav::BoundCombo* combo)
{
    if (!combo)
        return;
    const QString base = condition_panel::baseName(combo->dataField());
    const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_query_ini"), {QStringLiteral("data_field"), base, QStringLiteral("empl_no"), OperatorNo(),
                                         QStringLiteral("model_no"), modelNo_});
    // a failed source leaves the combo without list: the user may still type
    tav::Err::clear();
    if (rs) {
        combo->clearFields();
        combo->setRowSource(rs);
        // With exactly two columns the first becomes the code and the second the shown text; with
        // another count the combo's own choice of columns stands.
        if (combo->columnCount() == 2) {
            combo->setBoundColumn(combo->column(0).dataField);
            combo->setListField(combo->column(1).dataField);
        }
    }
    combo->setLayoutName(base + QStringLiteral("_name"));
    combo->setSecondTag(QString());
    combo->setDropDownWidth(condition_panel::twipsToPx(3600));
}

// Three links make the chain: new text empties the conditions below, gaining the focus loads this
// list afresh, and losing it stores the code. The list is thus fetched as late as possible, from
// the code chosen above at that moment.
void ConditionPanel::ChainCombo(tav::BoundCombo* combo)
{
    const QString name = combo->dataField();
    connect(combo, &QLineEdit::textChanged, this, [this, name] { ClearDependentCombos(name); });
    connect(combo, &tav::BoundCombo::focusEntered, this, [this, name] { ReloadDependentCombo(name); });
    connect(combo, &tav::BoundCombo::focusLeft, combo, [combo] { combo->setSecondTag(combo->boundText()); });
}

void ConditionPanel::ApplyDataRights(const tav::RecordSetPtr& rights)
{
    using namespace condition_panel;
    // The combo is tried first because it is a QLineEdit as well; the second branch would set its
    // text but not its code.
    const auto fix = [this](const char* param, const QString& code) {
        QWidget* w = FindConditionControl(QString::fromLatin1(param));
        if (auto* combo = qobject_cast<tav::BoundCombo*>(w)) {
            FixConditionCombo(combo, code);
        } else if (auto* text = qobject_cast<QLineEdit*>(w)) {
            // a department parameter the dictionary made another kind is fixed all the same
            text->setProperty(FixedProperty, true);
            text->setText(code);
            text->setEnabled(false);
            text->hide();
        }
    };
    if (!rights || rights->count() == 0) {
        // no rights row grants nothing: no department of the user's choosing
        for (const RightFix& f : RightFixes)
            fix(f.param, QString());
    } else {
        // halves to the even neighbour (the default rounding mode)
        const double level = std::nearbyint(rights->value(0, QStringLiteral("right_level")).toDouble());
        // Runs from the widest choice down. A right_level of 2.5 rounds to 2 and fixes dept_level1
        // alone; 3.5 rounds to 4 and fixes all three.
        for (const RightFix& f : RightFixes)
            if (level >= f.fromLevel)
                fix(f.param, rights->value(0, QString::fromLatin1(f.column)).toString().trimmed());
    }
    LayoutConditionPanel();
}

// Fixed combos keep their value and are not loaded again. Names outside this list, such as
// dept_level1, keep the list bound when they were added.
void ConditionPanel::ReloadDependentCombo(const QString& name)
{
    tav::BoundCombo* combo = FindConditionCombo(name);
    if (!combo || IsFixed(combo))
        return;
    const Helper& h = SharedHelper();
    // Old columns and rows go first, so a source that fails leaves an empty list and not the
    // choices of an earlier parent; its error is then dropped.
    const auto reload = [combo](const std::function<void()>& bind) {
        combo->clearFields();
        combo->setRowSource(nullptr);
        bind();
        tav::Err::clear();
    };
    if (name == u"dept_level")
        reload([&] { h.GetDeptLevel(combo, GetComboCode(QStringLiteral("dept_level1"))); });
    else if (name == u"dept_no")
        reload([&] { h.GetDept(combo, QString(), GetComboCode(QStringLiteral("dept_level")), QString()); });
    else if (name == u"store_no")
        reload([&] { h.GetStore(combo, GetComboCode(QStringLiteral("dept_no"))); });
    else if (name == u"box_no")
        reload([&] {
            h.GetBox(combo, GetComboCode(QStringLiteral("dept_no")), GetComboCode(QStringLiteral("store_no")));
        });
    else if (name == u"account_item_no")
        reload([&] { h.GetAccountTypeItem(combo, GetComboCode(QStringLiteral("account_type_no"))); });
    else if (name == u"fAccount_no")
        reload([&] { h.GetFAccount(combo, GetComboCode(QStringLiteral("fAccount_type_no"))); });
}

void ConditionPanel::ClearDependentCombos(const QString& name)
{
    for (const condition_panel::Dependents& d : condition_panel::ChainTable)
        if (name == QLatin1String(d.changed)) {
            for (const char* below : d.emptied)
                ClearConditionCombo(QString::fromLatin1(below));
            return;
        }
}

void ConditionPanel::ClearConditions()
{
    for (int i = 0; i < controls_.size(); ++i) {
        QWidget* w = controls_[i];
        if (!captions_[i] || IsFixed(w))
            continue; // the advanced condition and the choices the rights fixed stay in force
        // The general QLineEdit test stands last, since a combo would pass it too and keep its
        // selected row.
        if (auto* combo = qobject_cast<tav::BoundCombo*>(w)) {
            combo->setSelectedRow(-1);
            combo->setText(QString());
        } else if (auto* date = qobject_cast<tav::BoundDate*>(w)) {
            date->setDate(QDate::currentDate());
        } else if (auto* number = qobject_cast<tav::BoundNumber*>(w)) {
            number->setValue(tav::Decimal(0));
        } else if (auto* text = qobject_cast<QLineEdit*>(w)) {
            text->clear();
        }
    }
}

// Needs the current width of the panel, so it runs again on each resize. Hidden controls keep
// their index but get (-1, -1), and their captions are hidden with them.
void ConditionPanel::LayoutConditionPanel()
{
    using namespace condition_panel;
    if (laying_)
        return;
    laying_ = true;
    QVector<conditions::Slot> entries;
    entries.reserve(controls_.size());
    // isHidden tells whether the control itself was hidden; isVisible would be false for all of
    // them while the window is not yet shown, and nothing would be placed.
    for (int i = 0; i < controls_.size(); ++i)
        entries.append({captions_[i] != nullptr && !controls_[i]->isHidden(),
                        std::max(ControlWidth, tav::pixelsToTwips(controls_[i]->width())), ControlHeight});
    // At a width of 10000 twips, controls 1800 wide stand at 1400, 4600 and 7800; the next
    // position, 11000, exceeds 8200, so a fourth starts a row at top 565 and the area becomes 1165
    // high.
    const conditions::Placement placed = conditions::Place(entries, tav::pixelsToTwips(width()));
    for (int i = 0; i < controls_.size(); ++i) {
        QLabel* label = captions_[i];
        if (!label)
            continue;
        const QPoint at = placed.positions[i];
        label->setVisible(at.x() >= 0);
        if (at.x() < 0)
            continue;
        controls_[i]->move(twipsToPx(at.x()), twipsToPx(at.y()));
        // The caption fills the room to the left of its control less 60 twips, so right-aligned
        // text does not touch the control.
        label->setGeometry(twipsToPx(at.x() - conditions::CaptionRoom), twipsToPx(at.y()),
                           twipsToPx(conditions::CaptionRoom - 60), twipsToPx(ControlHeight));
    }
    // The new height is stored and the guard released before the signal: a receiver may resize the
    // panel and so lay it out again, and an unchanged height then ends the round.
    const bool changed = placed.areaHeight != areaHeight_;
    areaHeight_ = placed.areaHeight;
    laying_ = false;
    update();
    if (changed)
        emit areaHeightChanged(areaHeight_);
}

bool ConditionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* combo = qobject_cast<tav::BoundCombo*>(watched);
        // An open list keeps Enter for its own choice, and Ctrl or Alt combinations pass through.
        // Otherwise the key is consumed, so it does not also reach the window's default button;
        // Shift reverses the direction.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !(combo && combo->isDroppedDown())) {
            tav::moveFocusOn(qobject_cast<QWidget*>(watched), !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ConditionPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutConditionPanel();
}

#include "moc_ConditionPanel.cpp"

// Dressing a window from the field dictionary: font, captions, mandatory markers, number formats,
// the common look of combos, lists and grids, the user's grid layouts, push buttons of switched-off
// modules, and the drop-down sources.

#include "FormBinding.h"
#include "FormBindingPrivate.h"
#include "GridCalls.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundList.h"
#include "BoundNumber.h"
#include "DataAccessor.h"
#include "FormState.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "SerialField.h"
#include "WindowFit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>

using namespace formbinding;

namespace {

// Widths and heights in the window definitions are twips.

QString formNameOf(QWidget* ctl)
{
    QWidget* form = FormBinding::FormOf(ctl);
    return form ? form->objectName() : QString();
}

void setFontName(QWidget* w)
{
    QFont f = w->font();
    f.setFamily(FormBinding::DefaultFontName());
    w->setFont(f);
}

void loadIcon(QWidget* window)
{
    // A missing icon file leaves the window's icon as it was.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/logo.ico");
    if (QFileInfo::exists(path))
        window->setWindowIcon(QIcon(path));
}

// The code column bound and the name column shown, as every drop-down source has them.
void bindRowSource(tav::RowSourceControl* c, const tav::RecordSetPtr& rs, bool hideCode)
{
    if (hideCode)
        SharedHelper().SetListRowSource(c, rs);
    else
        SharedHelper().SetComboRowSource(c, rs);
}

} // namespace

QString FormBinding::DefaultFontName()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

void FormBinding::FormatForm(QWidget* currentForm, bool isAllowCost)
{
    if (!currentForm)
        return;
    loadIcon(currentForm);
    const QString name = currentForm->objectName();
    currentForm->setWindowTitle(SharedHelper().GetWindowCaption(name, currentForm->windowTitle()));
    const tav::RecordSetPtr layouts = GetGridConfig(name);
    for (const tav::ControlEntry& e : tav::boundControls(currentForm)) {
        FormatControl(e.widget, isAllowCost);
        InitGrid(e.widget);
        ConfigGrid(e.widget, layouts);
        FormState::SetControlStatus(e.widget, true); // the state of a window in VIEW
        SetControlDefault(e.widget);
    }
}

void FormBinding::FormatControl(QWidget* ctl, bool isAllowCost)
{
    if (!ctl)
        return;
    Helper& helper = SharedHelper();
    const QString form = formNameOf(ctl);
    const QString field = tav::dataFieldOf(ctl);
    setFontName(ctl);
    if (helper.GetMustInput(form, field))
        ctl->setToolTip(QStringLiteral("*"));

    switch (tav::controlKind(ctl)) {
    case tav::ControlKind::TextBox:
    case tav::ControlKind::TDBText:
        setEntryText(ctl, QString());
        // a field of serials, and a scan box, shows a whole serial
        if (tav::holdsSerial(field.isEmpty() ? ctl->objectName() : field) || ctl->objectName() == u"txtInput")
            tav::fitSerial(ctl);
        break;
    case tav::ControlKind::Label: {
        const QString caption = tav::captionOf(ctl);
        const QString word = helper.GetWordChinese(form, caption);
        tav::setCaptionOf(ctl, helper.GetMustInput(form, caption) ? QStringLiteral("*") + word : word);
        break;
    }
    case tav::ControlKind::TDBNumber:
        if (auto* n = dynamic_cast<tav::BoundNumber*>(ctl)) {
            n->setValue(tav::Decimal(0));
            // A grid's hidden number editor ("ete_" + field) has no data field of its own.
            const QString kind = field.isEmpty() ? helper.GetFormatType(form, ctl->objectName().mid(4))
                                                 : helper.GetFormatType(form, field);
            const QString format = helper.GetFromatString(kind);
            n->setFormat(format);
            n->setDisplayFormat(format);
            n->setRange(tav::Decimal(-9999999999LL), tav::Decimal(9999999999LL));
        }
        break;
    case tav::ControlKind::TDBDate:
        // a field the dictionary marks as date and time shows its time (a bill stamped when it was made)
        if (auto* d = dynamic_cast<tav::BoundDate*>(ctl)) {
            const QString format = helper.GetFromatString(helper.GetFormatType(form, field));
            if (format.contains(u'y', Qt::CaseInsensitive))
                d->setDisplayFormat(format);
        }
        break;
    case tav::ControlKind::TDBList:
        if (auto* l = dynamic_cast<tav::BoundList*>(ctl)) {
            for (int i = 0; i < l->columnCount(); ++i) {
                const tav::ListColumn c = l->column(i);
                l->setColumnCaption(i, helper.GetWordChinese(form, c.caption.isEmpty() ? c.dataField : c.caption));
                l->setColumnNumberFormat(i, helper.GetFromatString(c.footerText.trimmed()));
            }
        }
        break;
    case tav::ControlKind::TDBGrid:
        gridFormat(qobject_cast<tav::Grid*>(ctl), isAllowCost);
        break;
    case tav::ControlKind::CommandButton: {
        const QString name = ctl->objectName();
        const bool red = name == QLatin1String("cmdReturn") || name == QLatin1String("cmdCancel") ||
                         name == QLatin1String("cmdexit");
        tav::setForeColor(ctl, red ? QColor(255, 0, 0) : QColor(0, 0, 128));
        tav::setCaptionOf(ctl, helper.GetWordChinese(form, tav::captionOf(ctl)).trimmed());
        break;
    }
    case tav::ControlKind::TDBCombo:
        if (auto* c = dynamic_cast<tav::BoundCombo*>(ctl)) {
            if (helper.GetMustInput(form, c->layoutName()))
                ctl->setToolTip(QStringLiteral("*"));
            c->setText(QString());
            c->setTag(QString());
            tav::setBackColor(ctl, Qt::white);
            // the open list fits its rows and columns (no fixed square around two narrow columns)
            c->setDropDownHeight(0);
            c->setDropDownWidth(0);
            // a field bound to a list holds one of its rows, never free text: it says so as the grids do
            c->setOnlyListValues(true);
            if (!c->property("tavSaysWrongData").toBool()) {
                c->setProperty("tavSaysWrongData", true);
                // told, and the keyboard back in the field with what was typed, to be corrected there
                QObject::connect(c, &tav::BoundCombo::unlistedTextRefused, c, [c](const QString& typed) {
                    ShowNotListed(c, typed);
                    c->reenterRefused(typed);
                });
            }
        }
        break;
    case tav::ControlKind::CheckBox:
        tav::setForeColor(ctl, QColor(255, 0, 0));
        tav::setCaptionOf(ctl, helper.GetWordChinese(form, tav::captionOf(ctl)));
        break;
    case tav::ControlKind::C1Tab:
    case tav::ControlKind::TabControl:
        if (auto* t = qobject_cast<QTabWidget*>(ctl)) {
            for (int i = 0; i < t->count(); ++i)
                t->setTabText(i, helper.GetWordChinese(form, t->tabText(i)));
        }
        break;
    case tav::ControlKind::Frame:
        tav::setCaptionOf(ctl, helper.GetWordChinese(form, tav::captionOf(ctl)));
        break;
    case tav::ControlKind::PushButton:
        FormatPushButton(ctl);
        break;
    default:
        break;
    }
}

namespace {

// The place rule of a list field (FormBinding::SetNotUnder), kept by the field.
class NotUnderRule : public QObject
{
public:
    NotUnderRule(QObject* field, FormBinding::NotUnder rule) : QObject(field), rule(std::move(rule))
    {
        setObjectName(QStringLiteral("tavNotUnderRule"));
    }
    FormBinding::NotUnder rule;
};

// The text of the label a field is the buddy of, without its marks; empty when it has none shown.
QString labelCaption(const QWidget* field)
{
    const QWidget* window = field ? field->window() : nullptr;
    if (!window)
        return {};
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() != field || label->isHidden())
            continue;
        QString caption = label->text();
        caption.remove(u'&').remove(u'*');
        caption = caption.trimmed();
        while (caption.endsWith(u'：') || caption.endsWith(u':'))
            caption.chop(1);
        if (!caption.trimmed().isEmpty())
            return caption.trimmed();
    }
    return {};
}

} // namespace

QString FormBinding::CaptionOf(QWidget* field)
{
    if (const QString shown = labelCaption(field); !shown.isEmpty())
        return shown;
    Helper& helper = SharedHelper();
    const QString form = formNameOf(field);
    // the list's own word first (a combo is laid out by its name field), then its data field's
    QStringList keys;
    if (auto* c = dynamic_cast<tav::BoundCombo*>(field))
        keys << c->layoutName().trimmed();
    keys << tav::dataFieldOf(field).trimmed();
    for (const QString& key : std::as_const(keys)) {
        if (key.isEmpty())
            continue;
        const QString caption = helper.GetWordChinese(form, key).trimmed();
        if (!caption.isEmpty() && caption != key)
            return caption;
    }
    return {};
}

void FormBinding::SetNotUnder(QWidget* field, NotUnder notUnder)
{
    if (!field)
        return;
    delete field->findChild<NotUnderRule*>(QStringLiteral("tavNotUnderRule"), Qt::FindDirectChildrenOnly);
    if (notUnder)
        new NotUnderRule(field, std::move(notUnder));
}

void FormBinding::ShowNotListed(QWidget* field, const QString& typed)
{
    Helper& helper = SharedHelper();
    const QString caption = CaptionOf(field);
    if (caption.isEmpty()) {
        GridHelper::ShowWrongData();
        return;
    }
    // a row of another place than the one chosen is named as such, not as one that does not exist
    if (auto* rule = field->findChild<NotUnderRule*>(QStringLiteral("tavNotUnderRule"), Qt::FindDirectChildrenOnly)) {
        const auto [placeCaption, placeName] = rule->rule(typed.trimmed());
        if (!placeCaption.isEmpty()) {
            helper.ShowMessage(QStringLiteral("main.list.notUnder"), {caption, typed.trimmed(), placeCaption, placeName});
            return;
        }
    }
    helper.ShowMessage(QStringLiteral("main.list.notListed"), {caption, typed.trimmed()});
}

void FormBinding::FormatPushButton(QWidget* button)
{
    tav::setCaptionOf(button, SharedHelper().GetWordChinese(formNameOf(button), tav::captionOf(button)));
    const QString module = tav::tagOf(button);
    if (module.isEmpty())
        return;
    // The button belongs to a module: it shows only while the module is switched on.
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select model_no from tbModel where visible = 1 and model_no = $1"), false, {module});
    if (rs)
        tav::setButtonShown(button, rs->count() == 1);
}

void FormBinding::ConfigGrid(QWidget* ctl, const tav::RecordSetPtr& rs)
{
    if (tav::controlKind(ctl) == tav::ControlKind::TDBGrid)
        gridConfigByRS(qobject_cast<tav::Grid*>(ctl), rs);
}

void FormBinding::InitGrid(QWidget* ctl)
{
    if (tav::controlKind(ctl) == tav::ControlKind::TDBGrid)
        gridInit(qobject_cast<tav::Grid*>(ctl));
}

tav::RecordSetPtr FormBinding::GetGridConfig(const QString& formName)
{
    return SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GridConfig_show"),
        {QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"), formName});
}

void FormBinding::QueryDropDownDataToForm(QWidget* currentForm)
{
    if (!currentForm)
        return;
    Helper& helper = SharedHelper();
    const QString form = currentForm->objectName();
    const auto source = [&](const QString& dataField) {
        return helper.ExecuteQueryWithParamArray(QStringLiteral("sp_query_ini"),
                                                 {QStringLiteral("data_field"), dataField, QStringLiteral("empl_no"),
                                                  OperatorNo(), QStringLiteral("model_no"), form});
    };
    // Grid drop-downs are lists the window keeps for its grids ("tdd_" + field).
    for (tav::GridDropDown* dd : currentForm->findChildren<tav::GridDropDown*>())
        dd->setRows(source(dd->objectName().mid(4)));
    for (const tav::ControlEntry& e : tav::boundControls(currentForm)) {
        if (e.kind == tav::ControlKind::TDBCombo || e.kind == tav::ControlKind::TDBList) {
            auto* c = dynamic_cast<tav::RowSourceControl*>(e.widget);
            if (!c)
                continue;
            // A failed call leaves the list without rows.
            bindRowSource(c, source(tav::dataFieldOf(e.widget)), e.kind == tav::ControlKind::TDBList);
        }
    }
}

tav::GridDropDown* FormBinding::GetTBDropDown(QWidget* form, const QString& name)
{
    tav::GridDropDown* found = nullptr;
    if (form) {
        for (tav::GridDropDown* dd : form->findChildren<tav::GridDropDown*>()) {
            if (dd->objectName() == name)
                found = dd;
        }
    }
    return found;
}

void FormBinding::SetControlCaptionStyle(QWidget* controlName, bool setTrue)
{
    if (auto* panel = qobject_cast<tav::BoundContainer*>(controlName))
        panel->setCaptionStrip(setTrue);
}

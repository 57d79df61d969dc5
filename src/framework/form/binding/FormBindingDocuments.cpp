// The header request document of a bill window, the mandatory-field check and the save call.

#include "FormBinding.h"
#include "FormBindingPrivate.h"
#include "WaitCursor.h"
#include "GridCalls.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundPlainCombo.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "ValueFormats.h"

#include <QApplication>
#include <QLabel>

using namespace formbinding;

namespace {

// Turns a bill window into request documents, checks its mandatory fields and sends the save.
// ControlToXmlAttribute writes one control as an XML attribute; the two build functions string
// these into a single DETAIL element, for the whole window or for one panel. OperateBillData adds
// a detail document per grid, calls the procedure and fills the window from the answer. It does
// not call ValidateMustInput, so the caller has to, and before any document is built: building
// puts 0 into empty numbers and today into most empty dates, after which an empty date would pass
// the check.
const QString kCrLf = QStringLiteral("\r\n");

// Only records the error, naming the document that failed; showing it is left to the caller.
void setDocumentFailure(const QString& what)
{
    tav::Err::set(tav::ErrNo::BadName, QStringLiteral("FormHelper"),
                  SharedHelper().GetMessage(QStringLiteral("main.document.invalid")) + QLatin1Char(' ') + what);
}

} // namespace

// Has three outcomes. An empty string means the control adds nothing, having no field or a kind
// without a case; nullopt means its value could not be read; otherwise the result is one line,
// such as memo="abc" for a field memo holding abc. Callers must keep the first two apart.
std::optional<QString> FormBinding::ControlToXmlAttribute(QWidget* ctl)
{
    const QString field = tav::dataFieldOf(ctl);
    if (field.trimmed().isEmpty())
        return QString();

    std::optional<QString> value;
    switch (tav::controlKind(ctl)) {
    case tav::ControlKind::TextBox:
    case tav::ControlKind::TDBText:
        value = entryText(ctl);
        break;
    case tav::ControlKind::Label:
        // A control of the label kind that is not a QLabel leaves the value unset and so ends as
        // nullopt below.
        if (qobject_cast<QLabel*>(ctl))
            value = tav::captionOf(ctl);
        break;
    case tav::ControlKind::TDBNumber:
        if (auto* n = dynamic_cast<tav::BoundNumber*>(ctl)) {
            // An empty number is sent, and then shown, as 0.
            if (!n->value())
                n->setValue(tav::Decimal(0));
            // The dereference relies on the step above, which has just filled an empty number.
            value = headerNumberText(*n->value());
        }
        break;
    case tav::ControlKind::TDBDate:
        if (auto* d = dynamic_cast<tav::BoundDate*>(ctl)) {
            // An empty date is sent, and then shown, as today, unless it may stay empty.
            if (!d->value() && !d->keepsEmpty())
                d->setDate(QDate::currentDate());
            value = d->formattedValue();
        }
        break;
    case tav::ControlKind::TDBCombo:
        // The code in the tag is sent, not the visible text, so a combo with text but no tag sends
        // an empty value.
        value = tav::trimSpaces(tav::tagOf(ctl));
        break;
    case tav::ControlKind::CheckBox:
        if (auto* c = dynamic_cast<tav::BoundCheck*>(ctl))
            value = QString::number(c->value());
        break;
    case tav::ControlKind::ComboBox:
        // The position in the list is sent, not the text; ValidateMustInput treats a negative
        // index as nothing chosen.
        if (auto* c = dynamic_cast<tav::BoundPlainCombo*>(ctl))
            value = QString::number(c->selectedIndex());
        break;
    default:
        return QString();
    }
    if (!value)
        return std::nullopt; // the kind promises a value the widget cannot give
    return field + QStringLiteral("=\"") + HelperFormats::XmlAttributeText(*value) + QLatin1Char('"') + kCrLf;
}

// One unreadable control voids the whole document. The empty string is a clear failure sign,
// because even a window without any fields yields the ROOT and DETAIL tags.
QString FormBinding::BuildMainXMl(QWidget* v_FormName)
{
    // The DETAIL tag stays open while attributes are added and is closed at the end. The line
    // break here also separates the tag name from the first attribute, and each attribute brings
    // its own.
    QString xml = QStringLiteral("<ROOT><DETAIL") + kCrLf;
    for (const tav::ControlEntry& e : tav::boundControls(v_FormName)) {
        const auto line = ControlToXmlAttribute(e.widget);
        if (!line)
            return QString();
        xml += *line;
    }
    return xml + QStringLiteral("></DETAIL></ROOT>");
}

QString FormBinding::BuildMainXMlOnContainer(QWidget* v_FormName, const QString& containerName)
{
    QString xml = QStringLiteral("<ROOT><DETAIL") + kCrLf;
    for (const tav::ControlEntry& e : containerControls(v_FormName, containerName))
        xml += ControlToXmlAttribute(e.widget).value_or(QString()); // a control that cannot be read is left out
    return xml + QStringLiteral("></DETAIL></ROOT>");
}

// Stops at the first empty mandatory control, so the user sees one message at a time. Kinds
// without a case below count as filled even when marked.
bool FormBinding::ValidateMustInput(QWidget* currentForm)
{
    const QString formName = currentForm ? currentForm->objectName() : QString();
    for (const tav::ControlEntry& e : tav::boundControls(currentForm)) {
        // The tooltip "*" is the mandatory mark; FormatControl sets it from the field dictionary,
        // so a window has to be formatted before this check finds anything.
        if (e.widget->toolTip() != QLatin1String("*"))
            continue;
        bool empty = false;
        QString field = tav::dataFieldOf(e.widget);
        switch (e.kind) {
        case tav::ControlKind::TextBox:
        case tav::ControlKind::TDBText:
            empty = entryText(e.widget).value_or(QString()).isEmpty();
            break;
        case tav::ControlKind::TDBNumber:
            if (auto* n = dynamic_cast<tav::BoundNumber*>(e.widget))
                empty = !n->value() || n->value()->isZero();
            break;
        case tav::ControlKind::TDBDate:
            if (auto* d = dynamic_cast<tav::BoundDate*>(e.widget))
                empty = !d->value();
            break;
        case tav::ControlKind::ComboBox:
            if (auto* c = dynamic_cast<tav::BoundPlainCombo*>(e.widget))
                empty = c->selectedIndex() < 0;
            break;
        case tav::ControlKind::TDBCombo:
            // Judged by the code in the tag, which is what the document sends; typed text without
            // a code is still empty. The layout name then replaces the field for the caption
            // lookup.
            empty = tav::tagOf(e.widget).isEmpty();
            if (auto* c = dynamic_cast<tav::BoundCombo*>(e.widget))
                field = c->layoutName();
            break;
        default:
            break;
        }
        if (!empty)
            continue;
        // named as the window labels it
        QString caption = CaptionOf(e.widget);
        if (caption.isEmpty())
            caption = SharedHelper().GetWordChinese(formName, field);
        SharedHelper().ShowMessage(QStringLiteral("main.mustInput.empty"), {caption});
        // A hidden or disabled control cannot usefully take the focus; the message appears and the
        // check fails all the same.
        if (e.widget->isVisibleTo(currentForm) && e.widget->isEnabled())
            e.widget->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// Returns false with nothing filled back if a document, the connection or the server fails. Zeros
// and dates put in while building stay in the window even then.
bool FormBinding::OperateBillData(QWidget* currentForm, const QString& queryName, const QString& OperateMode,
                                  const QString& keyValue)
{
    tav::WaitCursor busy;
    // The list alternates names and values, so anything appended must come as a pair.
    QVariantList params{QStringLiteral("OperateMode"), OperateMode, QStringLiteral("KeyValue"), keyValue,
                        QStringLiteral("Operator"), OperatorNo()};
    // A deletion sends just the mode, key and operator; the window's content is neither read nor
    // changed for it.
    if (OperateMode != QLatin1String("DELE")) {
        // A document that cannot be built stops the save: an empty one would overwrite the bill.
        const QString main = BuildMainXMl(currentForm);
        if (main.isEmpty()) {
            setDocumentFailure(QStringLiteral("main"));
            return false;
        }
        params << QStringLiteral("main") << main;
        for (const tav::ControlEntry& e : tav::boundControls(currentForm)) {
            tav::Grid* grid = DataGrid(e.widget);
            if (!grid)
                continue;
            const QString detail = gridBuildDetail(grid, QStringLiteral("seq_no"));
            // Any detail text that does not open with <ROOT> is taken as a failure, and the grid's
            // result name tells the user which one.
            if (!detail.startsWith(QLatin1String("<ROOT>"))) {
                setDocumentFailure(gridResultName(grid));
                return false;
            }
            params << gridResultName(grid) << detail;
        }
    }
    DataSetPtr answer;
    try {
        // Header and all grids travel in one call, so no detail is sent until every document has
        // been built.
        answer = SharedDataAccessor()->ExecuteProcedure(queryName, params);
    } catch (const tav::DbError& e) {
        // a server that cannot be reached (or refuses this till's login) is a refusal like any
        // other: the window keeps what was typed, and the caller says why
        tav::Err::set(e.info());
        return false;
    }
    if (!answer)
        return false; // the server's refusal stays pending for the caller's message
    FillQueryResultToForm(currentForm, answer, INI);
    return true;
}

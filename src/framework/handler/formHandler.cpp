#include "formHandler.h"

#include "HelperWindow.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundControl.h"
#include "BoundLabel.h"
#include "CommandKeys.h"
#include "ControlTree.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "FormBinding.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "FormState.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "GridSplit.h"
#include "Helper.h"
#include "KeyboardHome.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "RefusedValue.h"
#include "SetData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QShortcut>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTableView>

namespace {

const QString View = QStringLiteral("VIEW");
const QString New = QStringLiteral("NEW");
const QString Update = QStringLiteral("UPDATE");
const QString ErrorStockKey = QStringLiteral("main.billCheck.errorStock");

QString textOf(const QWidget* w)
{
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return line->text();
    return w ? w->property("text").toString() : QString();
}

void setTextOf(QWidget* w, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(text);
    else if (w)
        w->setProperty("text", text);
}

// The picture a checked bill shows, from the program folder; empty when it is missing.
QPixmap checkPicture()
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("check.jpg"));
    return QFileInfo::exists(path) ? QPixmap(path) : QPixmap();
}

void setPicture(QWidget* w, const QPixmap& picture)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setPixmap(picture);
}

// The column a line's field is typed in, as the grid shows it: the field's own column where the user
// can reach it, else the list cell its code is chosen in (income_item_no is typed as 收入项目,
// income_item_name), else the line's first cell that takes the keyboard; -1 when the grid has none.
// Messages about the field name that column's caption and put the keyboard there.
int ColumnTypingField(const tav::Grid* grid, const QString& field)
{
    const auto reachable = [grid](int c) { return c >= 0 && grid->isColumnVisible(c) && grid->column(c)->allowFocus(); };
    const int column = grid->columnIndex(field);
    if (field.endsWith(QLatin1String("_no"), Qt::CaseInsensitive)) {
        const int name = grid->columnIndex(field.chopped(3) + QStringLiteral("_name"));
        if (reachable(name) && (!reachable(column) || !grid->column(name)->dropDown().isEmpty()))
            return name;
    }
    if (reachable(column))
        return column;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (reachable(c))
            return c;
    return column;
}

// Counts the messages shown while it lives, each passed on to the seam the program (or a test) has:
// a field's own check says its refusal in a message, whatever its kind.
// The place a server refusal names (fn_raise_at: "field=bill_date", "grid=Metal;row=2;field=box_no"):
// the keyboard goes to that header field, or to that line's cell (its name cell where the code has
// one), with what it holds selected. False when the window has no such place.
bool FocusRefusedPlace(QWidget* form, const QString& place)
{
    QHash<QString, QString> parts;
    for (const QString& part : place.split(u';', Qt::SkipEmptyParts))
        parts.insert(part.section(u'=', 0, 0).trimmed().toLower(), part.section(u'=', 1).trimmed());
    const QString field = parts.value(QStringLiteral("field"));
    if (!form || field.isEmpty())
        return false;
    const QString gridName = parts.value(QStringLiteral("grid"));
    if (gridName.isEmpty()) {
        for (const tav::ControlEntry& e : tav::boundControls(form)) {
            if (tav::dataFieldOf(e.widget).compare(field, Qt::CaseInsensitive) != 0 || !e.widget->isEnabled())
                continue;
            e.widget->setFocus(Qt::OtherFocusReason);
            QLineEdit* edit = qobject_cast<QLineEdit*>(e.widget);
            if (!edit)
                edit = e.widget->findChild<QLineEdit*>();
            if (edit)
                edit->selectAll();
            return true;
        }
        return false;
    }
    for (tav::Grid* grid : form->findChildren<tav::Grid*>()) {
        if (grid->objectName().mid(4).compare(gridName, Qt::CaseInsensitive) != 0)
            continue;
        // the server's columns know no case: the field as this grid spells it (fAccount_no)
        QString spelt = field;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c)->dataField().compare(field, Qt::CaseInsensitive) == 0)
                spelt = grid->column(c)->dataField();
        const bool known = grid->columnIndex(spelt) >= 0
                           || (spelt.endsWith(QLatin1String("_no"), Qt::CaseInsensitive)
                               && grid->columnIndex(spelt.chopped(3) + QStringLiteral("_name")) >= 0);
        const int column = known ? ColumnTypingField(grid, spelt) : -1;
        bool lineNo = false;
        const int line = parts.value(QStringLiteral("row")).toInt(&lineNo);
        if (column < 0 || !lineNo)
            return false;
        // the line of that number, else the row at that place
        int row = line - 1;
        const int seq = grid->columnIndex(QStringLiteral("seq_no"));
        for (int r = 0; seq >= 0 && r < grid->rowCount(); ++r)
            if (grid->model()->text(r, seq).trimmed() == QString::number(line))
                row = r;
        if (row < 0 || row >= grid->rowCount())
            return false;
        // a grid on a page of tabs is shown first
        for (QWidget* w = grid; w && w != form; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                if (tabs->indexOf(w) >= 0)
                    tabs->setCurrentWidget(w);
        grid->setFocus(Qt::OtherFocusReason);
        if (!grid->setCurrentCell(row, column))
            return false;
        if (grid->editCurrentCell()) {
            // the cell's editor is the line edit itself, or holds one (a list cell's)
            QWidget* focused = QApplication::focusWidget();
            auto* edit = qobject_cast<QLineEdit*>(focused);
            if (!edit && focused)
                edit = focused->findChild<QLineEdit*>();
            if (edit)
                edit->selectAll();
        }
        return true;
    }
    return false;
}

class MessagesCounted
{
public:
    MessagesCounted()
    {
        auto counting = std::make_unique<Counting>(count_);
        Counting* mine = counting.get();
        mine->inner = tav::setDialogs(std::move(counting));
    }
    ~MessagesCounted()
    {
        std::unique_ptr<tav::DialogSeam> now = tav::setDialogs(nullptr);
        if (auto* mine = dynamic_cast<Counting*>(now.get()))
            tav::setDialogs(std::move(mine->inner));
        else
            tav::setDialogs(std::move(now)); // not ours: whoever put it there keeps it
    }
    MessagesCounted(const MessagesCounted&) = delete;
    MessagesCounted& operator=(const MessagesCounted&) = delete;
    int count() const { return count_; }

private:
    struct Counting : tav::DialogSeam
    {
        explicit Counting(int& count) : count(count) {}
        tav::MsgReply message(const tav::MessageBoxRequest& req) override
        {
            ++count;
            return inner->message(req);
        }
        std::optional<QString> input(const QString& title, const QString& prompt, const QString& initial) override
        {
            return inner->input(title, prompt, initial);
        }
        int exec(QDialog& dialog) override { return inner->exec(dialog); }
        int& count;
        std::unique_ptr<tav::DialogSeam> inner;
    };
    int count_ = 0;
};

// What the user calls a grid of lines: its caption, else the tab it stands on, else 明细.
QString linesName(const tav::Grid* grid)
{
    if (const QString caption = grid->caption().trimmed(); !caption.isEmpty())
        return caption;
    for (QWidget* w = grid->parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i) == grid || tabs->widget(i)->isAncestorOf(grid)) {
                    // a tab already called "…明细" is not called so twice
                    const QString tab = tabs->tabText(i).remove(QLatin1Char('&')).trimmed();
                    return tab.endsWith(QStringLiteral("明细")) ? tab : tab + QStringLiteral("明细");
                }
            break;
        }
    return QStringLiteral("明细");
}

} // namespace

bool formHandler::FocusPlace(QWidget* form, const QString& place)
{
    return FocusRefusedPlace(form, place);
}

formHandler::formHandler(QObject* parent) : QObject(parent) {}

formHandler::~formHandler()
{
    if (searchWindow_)
        searchWindow_->deleteLater();
}

bool formHandler::IsEmpty() const
{
    return !form_ || tav::tagOf(form_).isEmpty();
}

QString formHandler::KeyText() const
{
    return textOf(keyObj_);
}

void formHandler::ForEachControl(const std::function<void(QWidget*)>& step)
{
    if (!form_)
        return;
    for (const tav::ControlEntry& entry : tav::boundControls(form_)) {
        if (entry.widget)
            step(entry.widget);
    }
}

// ---- load and rights --------------------------------------------------------------------------------

void formHandler::FormLoad(QWidget* curForm, QWidget* KeyObj, const QString& commName, const QString& preChar,
                           bool isInitShow)
{
    form_ = curForm;
    keyObj_ = KeyObj;
    model_ = commName;
    preChar_ = preChar;
    initShow_ = isInitShow;
    SetMode(View);
    listsRead_ = -1;
    queryRunning_ = false;
    if (!form_)
        return;
    FormHelper& fh = SharedFormHelper();
    rights_ = fh.GetButtonRight(form_->objectName());
    tav::Err::clear();
    fh.FormatForm(form_, GetRight(QStringLiteral("allow_cost")));
    if (initShow_) {
        QueryBill(FormBinding::INI, QString());
    } else {
        tav::setTagOf(form_, QStringLiteral("Data"));
        SetButtonRight();
    }
}

void formHandler::RouteToolbar(const Actions& own)
{
    if (!form_)
        return;
    const auto route = [this, &own](const char* name, auto slot) {
        auto* b = qobject_cast<QAbstractButton*>(tav::findControl(form_, QString::fromLatin1(name)));
        if (!b)
            return;
        std::function<void()> step = slot;
        if (const auto found = own.constFind(QString::fromLatin1(name)); found != own.constEnd())
            step = *found;
        // A save starts, by whatever key or button, only once the field being typed in is taken:
        // before the window's own steps, which read what the fields hold.
        if (qstrcmp(name, "cmdsave") == 0) {
            // A click on 保存 leaves the keyboard in the field being typed in, for the save to take
            // that field through its check (a click that took the focus would have left the field
            // before the save could hear what its check said).
            if (b->focusPolicy() & Qt::ClickFocus)
                b->setFocusPolicy(Qt::TabFocus);
            step = [this, step] {
                if (!SaveMayStart())
                    return;
                saveStarted_ = true;
                const QPointer<formHandler> self(this);
                step();
                if (self)
                    saveStarted_ = false;
            };
        }
        // 撤销 and 退出 step back from the entry: a click leaves the keyboard in the field being typed
        // in, unchecked (a refusal never stands beside the question or the close's refusal), and the
        // whole cancel, the window's own steps included, checks nothing it gives up.
        const bool stepsBack = qstrcmp(name, "cmdcancel") == 0 || qstrcmp(name, "cmdCancel") == 0;
        const bool exits = qstrcmp(name, "cmdexit") == 0 || qstrcmp(name, "cmdExit") == 0 || qstrcmp(name, "cmd_exit") == 0;
        if ((stepsBack || exits) && (b->focusPolicy() & Qt::ClickFocus))
            b->setFocusPolicy(Qt::TabFocus);
        if (stepsBack)
            step = [this, step] {
                const tav::SteppingBack back(form_);
                step();
            };
        connect(b, &QAbstractButton::clicked, this, step);
    };
    route("cmdadd", [this] { NewBill(); });
    route("cmdedit", [this] { EditBill(); });
    route("cmdsave", [this] { QString no = QStringLiteral("-1"); SaveBill(no); });
    route("cmdcancel", [this] { CancelBill(); });
    route("cmdCancel", [this] { CancelBill(); });
    route("cmddele", [this] { QString no = QStringLiteral("-1"); DeleteBill(no); });
    route("cmdcheck", [this] { CheckBill(1); });
    route("cmduncheck", [this] { CheckBill(0); });
    route("cmdfirst", [this] { MoveFirstBill(); });
    route("cmdPrevious", [this] { MovePreBill(); });
    route("cmdnext", [this] { MoveNextBill(); });
    route("cmdlast", [this] { MoveLastBill(); });
    route("cmdsearch", [this] { SearchBill(); });
    route("cmdprint", [this] { PrintBill(); });
    route("cmdRefreshData", [this] { RefreshData(); });
    route("redirect", [this] { MoveBillByNo(textOf(tav::findControl(form_, QStringLiteral("bill_no")))); });
    // Enter in the go-to box goes to the typed bill, as its button does.
    if (auto* goTo = dynamic_cast<tav::BoundControl*>(tav::findControl(form_, QStringLiteral("bill_no")));
        goTo && tav::findControl(form_, QStringLiteral("redirect"))) {
        goTo->setEnterMovesOn(false);
        // they find another bill: Enter walking this bill's fields never stops there
        tav::setPassedByEnter(goTo->widget());
        tav::setPassedByEnter(tav::findControl(form_, QStringLiteral("redirect")));
        goTo->widget()->installEventFilter(this);
        // it finds another bill: the keyboard goes there only when the user goes there
        KeyboardHome::PassOver(goTo->widget(), true);
    }
    for (const char* exit : {"cmdexit", "cmdExit", "cmd_exit"})
        route(exit, [this] { FormUnLoad(); });
    // a 撤销 spelt cmdCancel follows the mode from now on, as cmdcancel does
    if (auto* cancel = qobject_cast<QAbstractButton*>(tav::findControl(form_, QStringLiteral("cmdCancel")))) {
        cancel->setProperty(FormState::BillCancelProperty, true);
        cancel->setEnabled(!isView());
    }
    // F1 anywhere in the window opens the help file; without one it does nothing.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), form_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [] { AppHelp::OpenHelp(); });
    // the toolbar's keys, the same in every window with a toolbar
    CommandKeys::Wire(form_);
    form_->installEventFilter(this);
}

bool formHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && form_ && watched != form_
        && watched->objectName() == QLatin1String("bill_no")) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            if (auto* b = qobject_cast<QAbstractButton*>(tav::findControl(form_, QStringLiteral("redirect")));
                b && b->isEnabled())
                b->click();
            // the box keeps the focus with its number selected, so the next number typed replaces it
            if (auto* box = qobject_cast<QLineEdit*>(watched); box && box->hasFocus())
                box->selectAll();
            return true;
        }
    }
    if (watched == form_ && event->type() == QEvent::WindowActivate)
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    if (watched == form_ && event->type() == QEvent::Close && !FormState::IsUnloading(form_)) {
        if (!FormUnLoad()) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool formHandler::GetRight(const QString& rightName) const
{
    return rights_ && FormState::IsRightGranted(*rights_, rightName);
}

bool formHandler::HasRight(const QString& name) const
{
    return GetRight(name);
}

void formHandler::SetMode(const QString& mode)
{
    // the bill's number is no place for the keyboard while the bill is only shown
    KeyboardHome::PassOver(keyObj_, mode == View);
    if (mode_ == mode)
        return;
    mode_ = mode;
    emit modeChanged();
}

void formHandler::SetButtonRight()
{
    SharedFormHelper().SetButtonRight(form_, rights_);
}

// ---- queries ----------------------------------------------------------------------------------------

void formHandler::QueryBill(int action, const QString& keyNo)
{
    // A click that arrives while an answer is still being put on the window is dropped.
    if (queryRunning_ || !form_)
        return;
    queryRunning_ = true;
    SharedFormHelper().QueryDataToForm(form_, QStringLiteral("sp_") + model_ + QStringLiteral("_show"), action, keyNo);
    SetButtonRight();
    queryRunning_ = false;
}

void formHandler::MoveFirstBill() { QueryBill(FormBinding::FIRST, QString()); }
void formHandler::MoveLastBill() { QueryBill(FormBinding::LAST, QString()); }
void formHandler::MovePreBill() { QueryBill(FormBinding::PRE, KeyText()); }
void formHandler::MoveNextBill() { QueryBill(FormBinding::NEXT, KeyText()); }
void formHandler::MoveBillByNo(const QString& keyNo) { QueryBill(FormBinding::BYNO, keyNo); }

void formHandler::RefreshData()
{
    if (form_)
        SharedFormHelper().QueryDropDownDataToForm(form_);
}

namespace {

// Counts the saves and deletes of records the drop-down lists are read from (the dictionary, the
// catalogues and settings, which have no bill number series): a window reads its lists again at its
// next New or Edit after one, so that what was just added is offered at once.
long long& listGeneration()
{
    static long long generation = 0;
    return generation;
}

} // namespace

void formHandler::ListsChanged()
{
    ++listGeneration();
}

bool formHandler::HasGetData() const
{
    return listsRead_ == listGeneration();
}

void formHandler::SetDropDownData()
{
    if (HasGetData() || !form_)
        return;
    SharedFormHelper().QueryDropDownDataToForm(form_);
    listsRead_ = listGeneration();
}

// ---- new, edit, back to view ------------------------------------------------------------------------

void formHandler::SetGridStatusOfControl(QWidget* control, bool editable, bool emptied)
{
    if (!control || control->objectName().toLower().startsWith(QLatin1String("list_")))
        return;
    if (tav::Grid* grid = FormBinding::DataGrid(control))
        SharedGridHelper().SetGridStatus(*grid, editable, emptied);
}

void formHandler::InitNewStatus()
{
    SetMode(New);
    ++editSession_;
    FormHelper& fh = SharedFormHelper();
    ForEachControl([&fh](QWidget* c) {
        fh.SetControlDefault(c);
        FormState::SetControlStatus(c, false);
        SetGridStatusOfControl(c, true, true);
    });
    setTextOf(tav::findControl(form_, QStringLiteral("txtcreate_man")), OperatorNo());
    setTextOf(tav::findControl(form_, QStringLiteral("txtcreate_man_name")), OperatorName());
    if (QWidget* locked = tav::findControl(form_, QStringLiteral("Locked")))
        locked->setVisible(false);
    setPicture(tav::findControl(form_, QStringLiteral("imgcheck")), QPixmap());
    if (auto* chk = dynamic_cast<tav::BoundCheck*>(tav::findControl(form_, QStringLiteral("Chkok"))))
        chk->setValue(0);
}

void formHandler::NewBill()
{
    if (!form_)
        return;
    shownBeforeNew_ = isView() && !IsEmpty() ? KeyText().trimmed() : QString();
    {
        // The lists a new bill chooses from come from the server first: when it refuses them (this
        // till's login refused, a procedure failing) the failure has been said, and the window stays
        // as it was, so that the next 新增 reads them again rather than a bill begun without them.
        const MessagesCounted said;
        SetDropDownData();
        if (said.count() > 0) {
            listsRead_ = -1;
            return;
        }
    }
    InitNewStatus();
    if (keyObj_) {
        setTextOf(keyObj_, preChar_);
        keyObj_->setEnabled(false);
    }
    // the new bill's lines are read from their first column and row, wherever the last bill's were
    for (tav::Grid* grid : form_->findChildren<tav::Grid*>())
        for (int i = 0; i < grid->splitCount(); ++i)
            if (QTableView* view = grid->split(i)->view()) {
                view->horizontalScrollBar()->setValue(0);
                view->verticalScrollBar()->setValue(0);
            }
}

bool formHandler::LockBill()
{
    if (model_.isEmpty() || !keyObj_)
        return false;
    const bool held = SharedFormHelper().DistributedLimit(model_, KeyText(), 0);
    // Held by someone else (41001 named the holder), or the lock could not be asked for: say why.
    if (held && tav::Err::pending())
        SetData::ShowErrorDescription();
    tav::Err::clear();
    return held;
}

void formHandler::InitEditStatus()
{
    if (LockBill())
        return;
    SetMode(Update);
    ++editSession_;
    ForEachControl([](QWidget* c) {
        FormState::SetControlStatus(c, false);
        SetGridStatusOfControl(c, true, false);
    });
    setTextOf(tav::findControl(form_, QStringLiteral("txtedit_man")), OperatorNo());
    setTextOf(tav::findControl(form_, QStringLiteral("txtedit_man_name")), OperatorName());
    if (QWidget* locked = tav::findControl(form_, QStringLiteral("Locked")))
        locked->setVisible(false);
}

void formHandler::EditBill()
{
    if (!form_)
        return;
    SetDropDownData();
    InitEditStatus();
    if (IsUpdate() && keyObj_)
        keyObj_->setEnabled(false);
}

void formHandler::CancelDo()
{
    SetMode(View);
    if (!form_)
        return;
    if (!model_.isEmpty() && keyObj_)
        SharedFormHelper().DistributedDelete(model_, KeyText());
    tav::Err::clear();
    ForEachControl([](QWidget* c) {
        FormState::SetControlStatus(c, true);
        SetGridStatusOfControl(c, false, false);
    });
    if (keyObj_)
        keyObj_->setEnabled(true);
    SetButtonRight();
}

// ---- save, cancel, delete ---------------------------------------------------------------------------

bool formHandler::SaveBill(QString& billNo)
{
    if (!form_)
        return false;
    if (billNo == QLatin1String("-1"))
        billNo = KeyText();
    if (!saveStarted_ && !SaveMayStart())
        return false;
    FormHelper& fh = SharedFormHelper();
    // the header's own refusals first, as the server gives them, then the lines: both before the
    // server is asked to store anything or to draw a number
    if (!fh.ValidateMustInput(form_) || !HoldsLines())
        return false;
    tav::Err::clear();
    lastSaveRefusal_.clear();
    if (fh.OperateBillData(form_, QStringLiteral("sp_") + model_ + QStringLiteral("_oprt"), mode_, billNo)) {
        if (preChar_.isEmpty())
            ListsChanged();
        SetMode(View);
        CancelDo();
        return true;
    }
    if (tav::Err::pending()) {
        lastSaveRefusal_ = tav::Err::current().hint;
        const QString refusal = tav::Err::current().description;
        const QString place = tav::Err::current().place;
        SetData::ShowResourceMessage(43001, {refusal});
        tav::Err::clear();
        // a refusal the server says is about a field or a line's cell sends the keyboard there; one
        // that names a field of the window ("会员卡号不能为空！") too
        if (FocusRefusedPlace(form_, place))
            return false;
        if (QWidget* field = KeyboardHome::FieldNamedBy(form_, refusal))
            field->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

void formHandler::SetLineGrids(const QList<QWidget*>& grids)
{
    lineGrids_.clear();
    for (QWidget* g : grids)
        lineGrids_ << g;
}

bool formHandler::SaveMayStart()
{
    return !form_ || CommitTyping();
}

bool formHandler::CommitTyping()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !form_->isAncestorOf(focus))
        return true;
    const MessagesCounted said;
    // a cell being edited goes into its grid as Enter would take it there
    for (QWidget* w = focus; w && w != form_; w = w->parentWidget())
        if (auto* grid = qobject_cast<tav::Grid*>(w)) {
            const bool taken = grid->commitEdit();
            return taken && said.count() == 0;
        }
    if (!KeyboardHome::TakesTyping(focus))
        return true;
    // A field is left as Tab leaves it, so that its own check runs (a list field refuses a text none
    // of its rows shows); the keyboard then goes back there, to the correction or the next key.
    const QPointer<QWidget> field(focus);
    focus->clearFocus();
    // a refusal said once the focus has moved on is said now, before anything is saved
    if (field)
        QCoreApplication::sendPostedEvents(field, QEvent::MetaCall);
    if (field && field->isVisible() && field->isEnabled())
        field->setFocus(Qt::OtherFocusReason);
    return said.count() == 0;
}

namespace {

// The key field of each grid of lines of a model, by result name (lower case), as the server's reader
// of detail documents judges a row by it. Read once per model: the registry is the database's own.
QHash<QString, QString> LineKeys(const QString& model)
{
    static QHash<QString, QHash<QString, QString>> known;
    const QString name = model.toLower();
    if (auto it = known.constFind(name); it != known.constEnd())
        return *it;
    QHash<QString, QString> keys;
    const tav::RecordSetPtr rows =
        SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_bill_line_keys"), {QStringLiteral("model"), model});
    if (!rows) {
        tav::Err::clear(); // the server's own reader refuses such a row all the same
        return keys;
    }
    for (int r = 0; r < rows->count(); ++r)
        keys.insert(rows->value(r, QStringLiteral("result_name")).toString().toLower(),
                    rows->value(r, QStringLiteral("key_field")).toString().trimmed());
    known.insert(name, keys);
    return keys;
}

} // namespace

bool formHandler::KeyedLines()
{
    if (model_.isEmpty())
        return true;
    QHash<QString, QString> keys;
    bool read = false;
    for (tav::Grid* grid : form_->findChildren<tav::Grid*>()) {
        if (!FormBinding::DataGrid(grid) || grid->window() != form_->window())
            continue;
        grid->commitEdit();
        bool lines = false;
        for (int r = 0; r < grid->model()->dataRowCount() && !lines; ++r)
            lines = grid->model()->holdsLine(r);
        if (!lines)
            continue; // nothing to judge: the server is not asked
        if (!read) {
            keys = LineKeys(model_);
            read = true;
            // a server that could not be asked was told already; the save would fail the same way
            if (keys.isEmpty() && HelperProcedures::LastCallUnreachable())
                return false;
        }
        const QString key = keys.value(grid->objectName().mid(4).toLower());
        int keyColumn = -1; // the server's columns know no case
        for (int c = 0; c < grid->columnCount() && keyColumn < 0 && !key.isEmpty(); ++c)
            if (grid->column(c)->dataField().compare(key, Qt::CaseInsensitive) == 0)
                keyColumn = c;
        if (keyColumn < 0)
            continue;
        const tav::GridModel& rows = *grid->model();
        for (int r = 0; r < rows.dataRowCount(); ++r) {
            if (!rows.isBlank(r, keyColumn) || !rows.holdsLine(r))
                continue;
            // A row that holds a value but lost its key is a line the user sees and counts; the
            // server would store the bill without it.
            // named and reached as the user types it: the list cell of a code chosen by its name
            const int at = ColumnTypingField(grid, grid->column(keyColumn)->dataField());
            const bool typed = at >= 0 && grid->isColumnVisible(at) && grid->column(at)->allowFocus();
            const bool named = typed && at != keyColumn && grid->column(at)->dataField().endsWith(QLatin1String("_name"), Qt::CaseInsensitive);
            SharedHelper().ShowMessage(QStringLiteral("main.bill.lineNoKey"),
                                       {linesName(grid), QString::number(r + 1),
                                        grid->column(named ? at : keyColumn)->caption()});
            for (QWidget* w = grid; w && w != form_; w = w->parentWidget())
                if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                    if (tabs->indexOf(w) >= 0)
                        tabs->setCurrentWidget(w);
            if (typed && grid->isVisible()) {
                grid->setCurrentCell(r, at);
                grid->setFocus(Qt::OtherFocusReason);
            }
            return false;
        }
    }
    return true;
}

bool formHandler::RequiredCellsFilled()
{
    if (!form_)
        return true;
    // a field the header holds is the header's, whatever a grid shows of it
    QSet<QString> header;
    for (const tav::ControlEntry& e : tav::boundControls(form_)) {
        if (FormBinding::DataGrid(e.widget))
            continue;
        header.insert(tav::dataFieldOf(e.widget).trimmed().toLower());
        if (auto* combo = dynamic_cast<tav::BoundCombo*>(e.widget))
            header.insert(combo->layoutName().trimmed().toLower());
    }
    for (tav::Grid* grid : form_->findChildren<tav::Grid*>()) {
        if (!FormBinding::DataGrid(grid) || grid->window() != form_->window())
            continue;
        grid->commitEdit();
        // each required column, judged by the code kept behind a name chosen from a list
        QList<std::pair<int, int>> required; // (the column read, the column named)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const tav::GridColumn* col = grid->column(c);
            if (!col->isMandatory())
                continue;
            const QString field = col->dataField().trimmed();
            int judged = c;
            if (field.endsWith(QLatin1String("_name"), Qt::CaseInsensitive)) {
                const QString stem = field.chopped(5);
                const int code = grid->columnIndex(stem + QStringLiteral("_no")) >= 0 ? grid->columnIndex(stem + QStringLiteral("_no"))
                                                                                       : grid->columnIndex(stem);
                if (code >= 0)
                    judged = code;
            }
            if (header.contains(field.toLower()) || header.contains(grid->column(judged)->dataField().trimmed().toLower()))
                continue;
            required << std::pair{judged, c};
        }
        if (required.isEmpty())
            continue;
        const tav::GridModel& rows = *grid->model();
        for (int r = 0; r < rows.dataRowCount(); ++r) {
            if (!rows.holdsLine(r))
                continue;
            for (const auto& [judged, named] : std::as_const(required)) {
                if (!rows.isBlank(r, judged))
                    continue;
                SharedHelper().ShowMessage(QStringLiteral("main.line.mustInput"),
                                           {QString::number(r + 1), grid->column(named)->caption().trimmed()});
                for (QWidget* w = grid; w && w != form_; w = w->parentWidget())
                    if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                        if (tabs->indexOf(w) >= 0)
                            tabs->setCurrentWidget(w);
                const int at = ColumnTypingField(grid, grid->column(judged)->dataField());
                if (at >= 0 && grid->isVisible()) {
                    grid->setFocus(Qt::OtherFocusReason);
                    grid->setCurrentCell(r, at);
                }
                return false;
            }
        }
    }
    return true;
}

bool formHandler::HoldsLines()
{
    if (!KeyedLines() || !RequiredCellsFilled())
        return false;
    QStringList names;
    for (const QPointer<QWidget>& g : lineGrids_) {
        auto* grid = qobject_cast<tav::Grid*>(g.data());
        if (!grid)
            continue;
        grid->commitEdit();
        const tav::GridModel& rows = *grid->model();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.holdsLine(r))
                return true;
        if (const QString name = linesName(grid); !names.contains(name))
            names << name;
    }
    if (names.isEmpty())
        return true;
    SharedHelper().ShowMessage(QStringLiteral("main.bill.noLines"), {names.join(QStringLiteral("或"))});
    return false;
}

void formHandler::CancelBill()
{
    if (!form_)
        return;
    // nothing the cancel gives up is checked, neither while it asks nor while it goes back
    const tav::SteppingBack back(form_);
    if (!SharedHelper().ShowYesNoMessage(QStringLiteral("是否撤销该单？")))
        return;
    // a value a check refused goes first, back to what its field held (a combo's choice, a cell's
    // value), so that no state of it outlives the entry
    tav::giveUpRefusedIn(form_);
    try {
        if (initShow_) {
            const QString show = QStringLiteral("sp_") + model_ + QStringLiteral("_show");
            if (IsNew()) {
                SetMode(View);
                ShowAfterCancelledNew();
            } else if (IsUpdate()) {
                SetMode(View);
                SharedFormHelper().QueryDataToForm(form_, show, FormBinding::BYNO, KeyText());
            }
        }
        CancelDo();
    } catch (...) {
        // a cancel that fails half-way leaves the window as it is, as the user saw it
    }
    tav::Err::clear();
}

void formHandler::ShowAfterCancelledNew()
{
    if (!shownBeforeNew_.isEmpty() && ShowIfFound(FormBinding::BYNO, shownBeforeNew_))
        return;
    if (ShowIfFound(FormBinding::INI, QString()))
        return;
    ClearWindow();
}

// The answer is put on the window only when it holds the bill; otherwise nothing is said or shown.
bool formHandler::ShowIfFound(int action, const QString& keyNo)
{
    const DataSetPtr answer = SharedHelper().ExecuteQuery(
        QStringLiteral("sp_") + model_ + QStringLiteral("_show"),
        {QStringLiteral("OPERATEMODE"), FormBinding::ActionText(action), QStringLiteral("KEYVALUE"), keyNo,
         QStringLiteral("OPERATOR"), OperatorNo()});
    tav::Err::clear();
    const tav::RecordSetPtr main =
        answer && answer->HasResult(QStringLiteral("main")) ? answer->GetResult(QStringLiteral("main")) : nullptr;
    if (!main || main->count() == 0)
        return false;
    SharedFormHelper().FillQueryResultToForm(form_, answer, action);
    return true;
}

// The window as it stands when no bill is there to show: no number, empty fields, combos without a
// choice, empty grids, and no bill shown (the buttons that need one stay disabled).
void formHandler::ClearWindow()
{
    FormHelper& fh = SharedFormHelper();
    ForEachControl([&fh](QWidget* c) {
        if (tav::Grid* grid = FormBinding::DataGrid(c)) {
            SharedGridHelper().ClearGrid(*grid);
        } else if (auto* combo = dynamic_cast<tav::BoundCombo*>(c)) {
            combo->clearChoice();
        } else {
            fh.SetControlDefault(c);
        }
    });
    setTextOf(keyObj_, QString());
    setPicture(tav::findControl(form_, QStringLiteral("imgcheck")), QPixmap());
    tav::setTagOf(form_, QString());
}

bool formHandler::Delete(QString billNo)
{
    if (!SharedFormHelper().OperateBillData(form_, QStringLiteral("sp_") + model_ + QStringLiteral("_oprt"),
                                            QStringLiteral("DELE"), billNo)) {
        // A refused delete is said, never passed over in silence.
        if (tav::Err::pending())
            SharedHelper().ShowMessage(QStringLiteral("main.deleteBill.error"), {tav::Err::current().description});
        tav::Err::clear();
        return false;
    }
    if (preChar_.isEmpty())
        ListsChanged();
    QueryBill(FormBinding::INI, QString());
    CancelDo();
    return true;
}

bool formHandler::DeleteBill(QString& billNo)
{
    if (!form_)
        return false;
    if (billNo == QLatin1String("-1"))
        billNo = KeyText();
    const QString prompt = SharedHelper().GetLocalMessage(41002, {QStringLiteral("DEL"), billNo});
    if (!HelperServices::ValidateInputString(prompt, QStringLiteral("DEL")))
        return false;
    return Delete(billNo);
}

void formHandler::DirectDeleteBill(const QString& billNo)
{
    if (form_)
        Delete(billNo);
}

// ---- check and uncheck ------------------------------------------------------------------------------

void formHandler::CheckBill(long value, bool asked)
{
    if (!form_)
        return;
    Helper& helper = SharedHelper();
    FormHelper& fh = SharedFormHelper();
    const QString key = KeyText();
    // the question names what the window keeps (员工资料, 零售单 …): not every record is a bill
    const QString kind = form_->windowTitle().trimmed().isEmpty() ? QStringLiteral("单据") : form_->windowTitle().trimmed();
    if (value == 1) {
        if (!asked && !helper.ShowYesNoMessageByID(QStringLiteral("main.checked.message"), {key, kind}))
            return;
        if (LockBill())
            return;
    } else {
        if (!asked && !helper.ShowYesNoMessageByID(QStringLiteral("main.unchecked.message"), {key, kind}))
            return;
        fh.DistributedDelete(model_, key);
    }
    tav::Err::clear();
    helper.ExecuteQueryWithParamArray(QStringLiteral("SP_") + model_ + QStringLiteral("_CHECK"),
                                      {QStringLiteral("operator"), OperatorNo(), QStringLiteral("keyValue"), key,
                                       QStringLiteral("check_value"), static_cast<qlonglong>(value)});
    // a server that could not be asked was told so; the bill is shown as it was, not as checked
    if (HelperProcedures::LastCallUnreachable())
        return;
    if (tav::Err::pending()) {
        QString text = tav::Err::current().description;
        if (text.contains(ErrorStockKey))
            text.replace(ErrorStockKey, helper.BuildMessage(ErrorStockKey));
        tav::Err::clear();
        helper.ShowMessage(text);
        fh.DistributedDelete(model_, key);
        tav::Err::clear();
        return;
    }
    ShowCheckState(value);
    UpdateLocalCheckStatus(value);
    // The check is done: keeping the lock would stop everyone else (an uncheck included) until it expires.
    if (value == 1)
        fh.DistributedDelete(model_, key);
    tav::Err::clear();
}

void formHandler::ShowCheckState(long value)
{
    const auto enable = [this](const char* name, bool on) {
        if (QWidget* w = tav::findControl(form_, QString::fromLatin1(name)))
            w->setEnabled(on);
    };
    QWidget* man = tav::findControl(form_, QStringLiteral("txtcheck_man_name"));
    if (value == 1) {
        enable("cmduncheck", HasRight(QStringLiteral("allow_uncheck")));
        enable("Chkok", true);
        setPicture(tav::findControl(form_, QStringLiteral("imgcheck")), checkPicture());
        enable("cmdcheck", false);
        enable("cmdedit", false);
        enable("cmddele", false);
        if (man) {
            tav::setTagOf(man, OperatorNo());
            setTextOf(man, OperatorName());
        }
        ShowChecker(OperatorNo(), QDateTime::currentDateTime());
    } else {
        const bool mayCheck = HasRight(QStringLiteral("allow_check"));
        enable("Chkok", mayCheck);
        enable("cmdcheck", mayCheck);
        setPicture(tav::findControl(form_, QStringLiteral("imgcheck")), QPixmap());
        enable("cmduncheck", false);
        // Edit and delete follow the rights again once the bill is no longer checked.
        enable("cmdedit", HasRight(QStringLiteral("allow_edit")));
        enable("cmddele", HasRight(QStringLiteral("allow_dele")));
        if (man) {
            tav::setTagOf(man, QString());
            setTextOf(man, QString());
        }
        ShowChecker(QString(), std::nullopt);
    }
    if (auto* chk = dynamic_cast<tav::BoundCheck*>(tav::findControl(form_, QStringLiteral("Chkok"))))
        chk->setValue(value == 1 ? 1 : 0);
}

// The checker's number and the check date beside his name, as the server now records them.
void formHandler::ShowChecker(const QString& operatorNo, const std::optional<QDateTime>& at)
{
    setTextOf(tav::findControl(form_, QStringLiteral("txtcheck_man")), operatorNo);
    ForEachControl([&at](QWidget* c) {
        if (auto* date = dynamic_cast<tav::BoundDate*>(c); date && date->dataField() == u"check_date")
            date->setValue(at);
    });
}

void formHandler::UpdateLocalCheckStatus(long value)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString table = form_->objectName() + QStringLiteral("_view");
    if (!identifier.match(table).hasMatch())
        return;
    LocalDataConnection& local = SharedDataAccessor()->Local();
    // Each patch stands alone; a working table that is not there yet is no failure of the check.
    local.Execute(QStringLiteral("update \"%1\" set check_status = ?").arg(table), {static_cast<qlonglong>(value)});
    local.Execute(QStringLiteral("update \"%1\" set check_man = ?, check_man_name = ?").arg(table),
                  {OperatorNo(), OperatorName()});
    tav::Err::clear();
}

// ---- close, search, print ---------------------------------------------------------------------------

bool formHandler::FormUnLoad()
{
    if (!form_)
        return true;
    FormHelper& fh = SharedFormHelper();
    if (isView()) {
        // A lock this window still holds (after a check) dies with it.
        if (!model_.isEmpty() && keyObj_ && !KeyText().isEmpty())
            fh.DistributedDelete(model_, KeyText());
        tav::Err::clear();
        fh.FormUnLoad(form_);
        return true;
    }
    {
        // the close is refused by itself: the field being typed in is not checked on the way
        const tav::SteppingBack back(form_);
        SharedHelper().ShowMessage(QStringLiteral("main.unloadForm.refuse"), {form_->windowTitle()});
    }
    fh.SetAllowEnd(false);
    return false;
}

void formHandler::SearchBill()
{
    if (!form_)
        return;
    if (searchWindow_) {
        tav::showHelperWindow(searchWindow_, form_);
        return;
    }
    QWidget* search = FormRegistry::instance().Create(QStringLiteral("frmSearchBill"));
    if (!search) {
        SharedHelper().ShowMessage(QStringLiteral("main.function.notAvailable"), {QStringLiteral("单据查询")});
        return;
    }
    searchWindow_ = search;
    QMetaObject::invokeMethod(search, "ShowForm", Qt::DirectConnection,
                              Q_ARG(QString, QStringLiteral("tb") + model_ + QStringLiteral("_search")),
                              Q_ARG(QWidget*, form_.data()), Q_ARG(QString, tav::dataFieldOf(keyObj_)));
}

void formHandler::PrintBill()
{
    if (!form_)
        return;
    QWidget* print = FormRegistry::instance().Create(QStringLiteral("frmPrintBill"));
    if (!print) {
        SharedHelper().ShowMessage(QStringLiteral("main.function.notAvailable"), {QStringLiteral("单据打印")});
        return;
    }
    QMetaObject::invokeMethod(print, "ShowForm", Qt::DirectConnection, Q_ARG(QWidget*, form_.data()),
                              Q_ARG(QString, model_), Q_ARG(QString, QStringLiteral("billName")),
                              Q_ARG(QString, form_->windowTitle()));
}

#include "moc_formHandler.cpp"

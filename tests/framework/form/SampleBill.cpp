/*
 * Builds a bill window whose controls carry the object names and data fields by which form
 * services find them, so tests can run those services without a real bill. The constructor creates
 * the header controls, a frame with a nested frame, the grids and the buttons, and last installs
 * the object as event filter on the bound controls. From then on key and focus events pass through
 * eventFilter to the SetData procedures. Tests reach the controls through the public pointers, and
 * those that depend on focus must call show() first.
 */
#include "SampleBill.h"

#include "SetDataForms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Sets the object name and, for a bound control, the data field, and returns the widget so that
// creation and naming fit in one expression. The type test is made at compile time, so a widget
// without setDataField still compiles and its field argument is ignored.
template<class T>
T* named(T* w, const char* name, const char* field = nullptr)
{
    w->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<tav::BoundControl, T>) {
        if (field)
            w->setDataField(QString::fromLatin1(field));
    }
    return w;
}

// Each field name serves as column name and caption alike. Column numbers follow the list, so
// ser_no is column 1 of listGrid, which the tests use as a plain index.
tav::Grid* grid(QWidget* parent, const char* name, const QStringList& fields)
{
    auto* g = new tav::Grid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setProperty("controlKind", QStringLiteral("TDBGrid"));
    for (const QString& f : fields)
        g->addColumn(f, f);
    return g;
}
} // namespace

SampleBill::SampleBill()
{
    window.setObjectName(QStringLiteral("frmTestBill"));
    auto* layout = new QVBoxLayout(&window);
    lblbill_no = named(new tav::BoundLabel(QStringLiteral("bill_no")), "lblbill_no");
    txtbill_no = named(new tav::BoundText, "txtbill_no", "bill_no");
    txtbill_date = named(new tav::BoundDate, "txtbill_date", "bill_date");
    cbodept_no = named(new tav::BoundCombo, "cbodept_no", "dept_no");
    // The combo has two fields: dept_no is the code it is bound to, dept_name the name it shows
    // and the one under which the dictionary knows it.
    cbodept_no->setLayoutName(QStringLiteral("dept_name"));
    cbodept_no->setRowSource(depts());
    cbodept_no->setListField(QStringLiteral("dept_name"));
    cbodept_no->setBoundColumn(QStringLiteral("dept_no"));
    txtamount = named(new tav::BoundNumber, "txtamount", "amount");
    txtamount->setFormat(QStringLiteral("###,###,##0.00"));
    txtmemo = named(new tav::BoundMemo, "txtmemo", "remark");
    cboKind = named(new tav::BoundPlainCombo, "cboKind", "kind");
    cboKind->addItems({QStringLiteral("a"), QStringLiteral("b")});
    Chkok = named(new tav::BoundCheck(QStringLiteral("check_status")), "Chkok", "check_status");
    txtcreate_man = named(new tav::BoundText, "txtcreate_man", "create_man");
    txtcreate_man->setPlainTextBox(true);
    imgcheck = named(new tav::BoundImage, "imgcheck");
    Locked = named(new tav::BoundImage, "Locked", "check_status");
    frameMain = named(new tav::BoundContainer, "FrameMain");
    txtgoods_name = named(new tav::BoundText(frameMain), "txtgoods_name", "goods_name");
    txtprice = named(new tav::BoundNumber(frameMain), "txtprice", "price");
    cbokind_no = named(new tav::BoundCombo(frameMain), "cbokind_no", "kind_no");
    cbokind_no->setLayoutName(QStringLiteral("kind_name"));
    cbokind_no->setRowSource(depts());
    cbokind_no->setListField(QStringLiteral("dept_name"));
    cbokind_no->setBoundColumn(QStringLiteral("dept_no"));
    frameInner = named(new tav::BoundContainer(frameMain), "frameInner");
    txtinner = named(new tav::BoundText(frameInner), "txtinner", "inner");

    // These controls were created without a parent, and the layout makes them children of the
    // window. Controls inside frameMain are left out because they already have the frame as
    // parent.
    for (QWidget* w : std::initializer_list<QWidget*>{lblbill_no, txtbill_no, txtbill_date, cbodept_no, txtamount,
                                                     txtmemo, cboKind, Chkok, txtcreate_man, imgcheck, Locked,
                                                     frameMain})
        layout->addWidget(w);
    listGrid = grid(&window, "listGrid", {"seq_no", "ser_no", "qty", "remark"});
    ListDept = grid(&window, "ListDept", {"seq_no", "dept_no"});
    list_show = grid(&window, "list_show", {"seq_no"});
    tdd_dept = new tav::GridDropDown(QStringLiteral("tdd_dept"), &window);
    tdd_dept->setObjectName(QStringLiteral("tdd_dept"));
    for (tav::Grid* g : {listGrid, ListDept, list_show})
        layout->addWidget(g);
    cmdedit = named(new tav::BoundButton(QStringLiteral("edit"), &window), "cmdedit");
    cmddele = named(new tav::BoundButton(QStringLiteral("dele"), &window), "cmddele");
    cmdfirst = named(new tav::BoundButton(QStringLiteral("first"), &window), "cmdfirst");
    // Two buttons whose names differ only in case. Object names are case-sensitive, and
    // dressingFromTheDictionary expects a different colour for each.
    cmdCancel = named(new tav::BoundButton(QStringLiteral("cancel"), &window), "cmdCancel");
    cmdcancel = named(new tav::BoundButton(QStringLiteral("cancel"), &window), "cmdcancel");
    cmdshown = named(new tav::BoundButton(QStringLiteral("shown"), &window), "cmdshown");
    cmdshown->setToolbarButton(true);
    cmdshown->setTag(QStringLiteral("frmTestBill"));
    cmdhidden = named(new tav::BoundButton(QStringLiteral("hidden"), &window), "cmdhidden");
    cmdhidden->setToolbarButton(true);
    cmdhidden->setTag(QStringLiteral("frmOffModule"));

    // Must stay last: findChildren sees only widgets that are already in the window, so a control
    // added after this loop would get no key or focus handling.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (tav::boundControl(w))
            w->installEventFilter(this);
    }
}

tav::RecordSetPtr SampleBill::depts()
{
    auto rs = tav::RecordSet::create({{QStringLiteral("dept_no")}, {QStringLiteral("dept_name")}});
    rs->addRow({QStringLiteral("D010101"), QStringLiteral("总店")});
    rs->addRow({QStringLiteral("D02"), QStringLiteral("分店")});
    return rs;
}

// Waits for the window to become active, since a widget has keyboard focus only in an active
// window. A failed QVERIFY leaves only this function; the calling test goes on.
void SampleBill::show()
{
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

bool SampleBill::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        // The result decides whether the key goes further: true stops it here, false passes it on
        // to the control.
        return SetData::EnterToTab(static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
        SetData::HighlightOnFocus(w);
        return false;
    case QEvent::FocusOut:
        // Focus lost to a popup, such as an opened list, does not mean the user has left the
        // field, so the highlight stays.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            SetData::RestoreOnLostFocus(w);
        return false;
    default:
        return false;
    }
}

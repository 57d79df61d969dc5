/*
 * Builds the home page in code, fills it once at construction and answers its clicks. Shortcut
 * rows from the server become a caption, an icon and a "tag" property on each button, and a click
 * turns that tag back into a call on the main window. The bill list runs from the two date editors
 * through one query into a read-only grid, whose current row supplies the keys for opening a bill.
 * Each query records its kind and whether its range ended today, and a later refresh depends on
 * both.
 */
#include "frmMenu.h"

#include "ValueFormats.h"

#include "ErrorState.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "OperatorNo.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QApplication>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Sizes the button array, caps the server rows used and bounds cmdCommon. The layout puts five in
// a row, so ten buttons make two rows.
constexpr int kButtons = 10;
// Each name is at once the grid column's key and the dictionary key for its caption and
// visibility. OpenSelectedBill looks up model_no and bill_no by these names, so both must stay in
// the list even when hidden.
const char* const kFields[] = {"model_no", "model_name", "bill_no", "create_man", "create_date", "dept_no", "dept_name"};
// Must hold the same keys as the picture table in ImageListIcon. A key listed only here would pass
// HasImageKey and give an empty icon; one listed only there would make LoadShortcutButtons stop at
// its row.
const QStringList& imageKeys()
{
    static const QStringList keys = {QStringLiteral("main"),      QStringLiteral("account"), QStringLiteral("item"),
                                     QStringLiteral("goods"),     QStringLiteral("outsource"), QStringLiteral("vip"),
                                     QStringLiteral("report")};
    return keys;
}

} // namespace

QIcon frmMenu::ImageListIcon(const QString& key)
{
    // The style is asked anew on each call and only the key table is static, so an icon comes from
    // the style in force at that moment. An unknown key gives a null icon.
    const QStyle* s = QApplication::style();
    static const QHash<QString, QStyle::StandardPixmap> pictures = {
        {QStringLiteral("main"), QStyle::SP_ComputerIcon},
        {QStringLiteral("account"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("item"), QStyle::SP_FileIcon},
        {QStringLiteral("goods"), QStyle::SP_DirIcon},
        {QStringLiteral("outsource"), QStyle::SP_DriveHDIcon},
        {QStringLiteral("vip"), QStyle::SP_DialogYesButton},
        {QStringLiteral("report"), QStyle::SP_FileDialogContentsView}};
    const auto it = pictures.constFind(key);
    return it == pictures.cend() ? QIcon() : s->standardIcon(*it);
}

bool frmMenu::HasImageKey(const QString& key)
{
    return imageKeys().contains(key);
}

struct frmMenu::Private
{
    // Turns null by itself when the main window is destroyed, which is what lets ClickShortcut
    // test it before calling.
    QPointer<QWidget> main;
    QToolButton* buttons[kButtons] = {};
    QDateEdit* begin = nullptr;
    QDateEdit* end = nullptr;
    tav::Grid* grid = nullptr;
    bool lastAll = false;
    bool endIsToday = true;
};

frmMenu::frmMenu(QWidget* mainWindow, QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->main = mainWindow;
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("菜单"));
    Helper& helper = SharedHelper();
    // A field without a dictionary caption shows its own field name rather than an empty heading.
    auto caption = [&helper](const QString& field) {
        const QString c = helper.GetWordChinese(QStringLiteral("frmMenu"), field);
        return c.isEmpty() ? field : c;
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("常用功能"), this));
    auto* buttons = new QGridLayout;
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("cmdCommon_%1").arg(i));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(32, 32));
        b->setMinimumSize(96, 64);
        connect(b, &QToolButton::clicked, this, [this, i] { ClickShortcut(i); });
        d->buttons[i] = b;
        // Row by row: button 7 lands in row 1, column 2, counting from 0.
        buttons->addWidget(b, i / 5, i % 5);
    }
    layout->addLayout(buttons);

    auto* range = new QHBoxLayout;
    d->begin = new QDateEdit(this);
    d->begin->setObjectName(QStringLiteral("dateBeginDate"));
    d->end = new QDateEdit(this);
    d->end->setObjectName(QStringLiteral("dateEndDate"));
    for (QDateEdit* e : {d->begin, d->end}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(tav::qtDateTimePattern(tav::DateKindPattern));
    }
    auto* query = new QPushButton(QStringLiteral("查询"), this);
    query->setObjectName(QStringLiteral("cmdQuery"));
    auto* queryAll = new QPushButton(QStringLiteral("查询全部"), this);
    queryAll->setObjectName(QStringLiteral("cmdQueryAll"));
    range->addWidget(new QLabel(caption(QStringLiteral("begin_date")), this));
    range->addWidget(d->begin);
    range->addWidget(new QLabel(caption(QStringLiteral("end_date")), this));
    range->addWidget(d->end);
    range->addWidget(query);
    range->addWidget(queryAll);
    range->addStretch();
    layout->addLayout(range);

    d->grid = new tav::Grid(this);
    d->grid->setObjectName(QStringLiteral("listGrid"));
    d->grid->setCaption(QStringLiteral("单据未审核数据"));
    for (const char* f : kFields) {
        const QString field = QString::fromLatin1(f);
        // the dictionary hides what only the program reads (the form name that opens the bill)
        tav::GridColumn* col = d->grid->addColumn(field, caption(field));
        col->setVisible(helper.GetVisible(QStringLiteral("frmMenu"), field));
        // the dates show with their time, as a bill's do (no format of their own in the dictionary here)
        if (field == u"create_date")
            col->setDateFormat(tav::DateTimeKindPattern);
        col->setWidthSample(GridHelper::WholeValueSample(
            field, helper.GetFieldConfig(QStringLiteral("frmMenu"), field).controlType(), QString()));
    }
    GridHelper::TellCodesFromNames(*d->grid);
    d->grid->setAllowAddNew(false);
    d->grid->setAllowUpdate(false);
    d->grid->setAllowDelete(false);
    layout->addWidget(d->grid, 1);

    connect(query, &QPushButton::clicked, this, [this] { QueryUnauditedBills(false); });
    connect(queryAll, &QPushButton::clicked, this, [this] { QueryUnauditedBills(true); });
    connect(d->grid, &tav::Grid::cellDoubleClicked, this, [this](int, int) { OpenSelectedBill(); });
    connect(d->grid, &tav::Grid::headerClicked, this,
            [this](int column) { SharedGridHelper().SortGridByColumn(*d->grid, column); });

    // Both dates must be set before the first query, which reads them from the editors. On the
    // 10th the range opens as the 7th to the 10th.
    d->begin->setDate(QDate::currentDate().addDays(-3));
    d->end->setDate(QDate::currentDate());
    QueryUnauditedBills(false);
    LoadShortcutButtons();
}

frmMenu::~frmMenu() = default;

QToolButton* frmMenu::cmdCommon(int index) const { return index >= 0 && index < kButtons ? d->buttons[index] : nullptr; }
QDateEdit* frmMenu::dateBeginDate() const { return d->begin; }
QDateEdit* frmMenu::dateEndDate() const { return d->end; }
tav::Grid* frmMenu::listGrid() const { return d->grid; }

// Without a result the row count is 0, so every caption is cleared and the buttons do nothing when
// clicked.
void frmMenu::LoadShortcutButtons()
{
    const auto rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_userModel_query"),
                                                              {QStringLiteral("empl_no"), OperatorNo()});
    tav::Err::clear();
    int row = 0;
    const int rows = rs ? rs->count() : 0;
    // The row counter outlives this loop so that the clearing loop goes on from it: with 3 rows,
    // buttons 0 to 2 are filled and 3 to 9 blanked. Rows past the tenth are ignored.
    for (; row < rows && row < kButtons; ++row) {
        QString img = rs->value(row, QStringLiteral("img")).toString();
        if (img.isEmpty())
            img = QStringLiteral("item");
        if (!HasImageKey(img))
            return; // this button and the ones after it keep what they showed
        QToolButton* b = d->buttons[row];
        const QString modelNo = rs->value(row, QStringLiteral("model_no")).toString();
        const QString report = rs->value(row, QStringLiteral("report_name")).toString();
        b->setText(rs->value(row, QStringLiteral("model_name")).toString());
        b->setIcon(ImageListIcon(img));
        // The tag alone decides what a click opens: "M1" is a module, "M1\R1" is report R1 of
        // module M1. ClickShortcut relies on this separator.
        b->setProperty("tag", report.isEmpty() ? modelNo : modelNo + QLatin1Char('\\') + report);
    }
    // Only the caption goes; an earlier tag may remain, which is why ClickShortcut checks the text
    // before it reads the tag.
    for (; row < kButtons; ++row)
        d->buttons[row]->setText(QString());
}

void frmMenu::ClickShortcut(int index)
{
    if (!d->main)
        return;
    QToolButton* b = d->buttons[index];
    // a button without a caption has nothing behind it
    const QString tag = b->text().isEmpty() ? QString() : b->property("tag").toString();
    if (tag.isEmpty())
        return;
    // Splits at the first backslash, so a report name may contain more of them but a module number
    // may not.
    const int slash = tag.indexOf(QLatin1Char('\\'));
    // The method is found by name and argument types at run time. Renaming ShowReport or
    // ShowModels, or changing their parameters, still compiles here but the click then opens
    // nothing.
    if (slash >= 0)
        QMetaObject::invokeMethod(d->main, "ShowReport", Qt::DirectConnection,
                                  Q_ARG(QString, tag.left(slash)), Q_ARG(QString, b->text()),
                                  Q_ARG(QString, tag.mid(slash + 1)));
    else
        QMetaObject::invokeMethod(d->main, "ShowModels", Qt::DirectConnection, Q_ARG(QString, tag));
}

// Matters when the program stays open past midnight: a range queried on the 10th up to the 10th
// ends on the 11th when refreshed that day, while its begin date stays. A range that ended in the
// past is left alone.
void frmMenu::RefreshUnauditedBills()
{
    // a range that ended today when it was set goes on ending today
    if (d->endIsToday && d->end->date() < QDate::currentDate())
        d->end->setDate(QDate::currentDate());
    QueryUnauditedBills(d->lastAll);
}

void frmMenu::QueryUnauditedBills(bool all)
{
    d->lastAll = all;
    // Recorded at query time, because after midnight the same comparison could no longer tell a
    // range up to today from one meant to end earlier.
    d->endIsToday = d->end->date() == QDate::currentDate();
    // Querying all replaces only the begin value; the end date still goes along. Dates travel as
    // ISO text, independent of the editors' display format.
    const QVariant begin = all ? QVariant(-1900) : QVariant(d->begin->date().toString(Qt::ISODate));
    const auto rs = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_noAudit_Get"),
        {QStringLiteral("dateBeginDate"), begin, QStringLiteral("dateEndDate"), d->end->date().toString(Qt::ISODate),
         QStringLiteral("OPERATOR"), OperatorNo()});
    // Only a missing result stops here; one with no rows goes on to the fill.
    if (!rs) {
        tav::Err::clear(); // the grid keeps what it showed
        return;
    }
    SharedGridHelper().FillRsToGridNoSplash(*d->grid, rs);
}

void frmMenu::OpenSelectedBill()
{
    const int row = d->grid->currentRow();
    if (row < 0)
        return;
    auto* m = d->grid->model();
    const QString modelNo = m->text(row, d->grid->columnIndex(u"model_no"));
    const QString billNo = m->text(row, d->grid->columnIndex(u"bill_no"));
    // Blank keys, spaces included, open nothing. The trimming serves this test only, and the
    // values are passed on as the grid holds them.
    if (modelNo.trimmed().isEmpty() || billNo.trimmed().isEmpty())
        return;
    // This runs from the grid's double-click signal, and Qt does not support exceptions escaping a
    // slot, so whatever opening the bill throws ends here. The pending error is dropped as well.
    try {
        SharedHelper().ShowFormByBillNo(modelNo, billNo);
    } catch (...) {
    }
    tav::Err::clear();
}

#include "moc_frmMenu.cpp"

/*
 * Shows a report's figures as a chart beside a panel of chart settings. Load copies the source
 * report's records into a working table, loads the chart template and starts the viewer; that
 * fetch fires Report_Initialize, which queries the table and fills the template's chart box. So
 * the table and the column lists in Private must be ready before the viewer starts. The panel's
 * settings change the box and only lay it out again, while the X choice and the Y check marks take
 * effect at the next Refresh, which runs the query anew over the same copied records.
 */
#include "FrmReportChart.h"

#include "ChartPageView.h"
#include "ChartTable.h"
#include "DataAccessor.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "HelperFormats.h"
#include "MessageSeam.h"
#include "Report.h"
#include "ReportChart.h"
#include "ReportDisplayViewer.h"
#include "ReportHelper.h"
#include "SetData.h"
#include "WaitCursor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QHash>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cfenv>
#include <climits>
#include <cmath>

namespace {
namespace chart_window {

const char* const FormName = "FrmReportChart";
const char* const ChartBoxName = "chartbar";

// The check boxes and the chart box setting each one switches.
struct FlagControl
{
    const char* name;
    const char* caption;
    const char* key;
};
constexpr FlagControl Flags[] = {
    {"Check3d", "3D图表显示", tav::chart_key::ThreeD},
    {"Checkbackcolorsliver", "银色背景色", tav::chart_key::BackStyle},
    {"CheckCoordLineVisible", "坐标线可见性", tav::chart_key::GridLines},
    {"Checkdatavisible", "数据值可见性", tav::chart_key::ValueLabels},
    {"Checktulivisible", "图例可见性", tav::chart_key::Legend},
    {"Checktulidatavisible", "图例数值可见性", tav::chart_key::LegendValues},
    {"CheckXAxisTextVisible", "X轴刻度可见性", tav::chart_key::XAxisText},
    {"CheckYAxisTextVisible", "Y轴刻度可见性", tav::chart_key::YAxisText},
};
// The background is silver (style 1) while its box is ticked and plain (style 2) otherwise.
constexpr int SilverBackground = 1, PlainBackground = 2;

struct KindControl
{
    const char* name;
    const char* caption;
    int kind;
};
constexpr KindControl Kinds[] = {
    {"Optionzhuzhuang", "柱状图", 1},      {"Optionbingzhuang", "饼状图", 2},     {"Optionliangxian", "连线图", 3},
    {"Optiondiejiazhuzhuang", "叠加柱状图", 4}, {"Optionsanliedian", "散列点图", 5}, {"Optionsanlielianxian", "散列连线图", 6},
    {"Optionquxian", "曲线图", 7},         {"Optionsanliequxian", "散列曲线图", 8},
};

struct NumberControl
{
    const char* name;
    const char* label;
    const char* key;
    bool whole; // a whole-number setting; otherwise a real one shown without decimals
};
constexpr NumberControl Numbers[] = {
    {"numLineWeight", "连线粗细", tav::chart_key::LineWeight, true},
    {"numpointWeight", "结点大小", tav::chart_key::PointSize, true},
    {"numXAxisTextAngle", "X轴文字角度", tav::chart_key::XAxisTextAngle, true},
    {"numXAxisSpace", "X轴步长", tav::chart_key::XAxisSpace, false},
    {"numYAxisSpace", "Y轴步长", tav::chart_key::YAxisSpace, false},
    {"numYAxismax", "Y轴最大值", tav::chart_key::YAxisMax, false},
};
constexpr int WholeBound = 99999;
// Fifteen digits stay below 2 to the power of 53, so a double holds each whole number in this
// range exactly.
constexpr double RealBound = 999999999999999.0;

enum YColumn
{
    // The order is that of the header labels set in BuildControls, and the grid is made with three
    // columns to match.
    YVisible,
    YFieldNo,
    YFieldName
};

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

QPushButton* commandButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(utf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Whole numbers round halves to the even neighbour; values outside 32 bits give nothing.
std::optional<int> roundedWhole(double v)
{
    // nearbyint follows the current rounding mode, so that is set to nearest-even for this call
    // and then put back for the rest of the thread: 2.5 gives 2 and 3.5 gives 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(mode);
    // The range is tested on the double, before the cast, because converting a value that int
    // cannot hold is undefined; NaN and infinity stop here too.
    if (!std::isfinite(r) || r < double(INT_MIN) || r > double(INT_MAX))
        return std::nullopt;
    return int(r);
}

// Counted up by each Load and never down, so a number is not used twice in one run.
int instanceCounter = 0;

// A field that holds a code rather than what a user reads (dept_no beside dept_name).
bool isCode(const QString& field)
{
    return field.endsWith(QStringLiteral("_no"), Qt::CaseInsensitive) ||
           field.endsWith(QStringLiteral("_id"), Qt::CaseInsensitive);
}

} // namespace chart_window
} // namespace

struct FrmReportChart::Private
{
    QString chartTitle;
    QString reportName;
    QString sourceMode;
    QString tableName;
    QStringList chartColumns;  // the chart table's columns after its key
    QStringList seriesColumns; // the Y candidates, from the report
    // Keys are the trimmed names in seriesColumns. An empty value means that no usable account is
    // known, and then the last record of each X value counts alone.
    QHash<QString, QString> lastColumns; // running balances among them, each with the account it runs per
    QHash<QString, QString> unitColumns; // series counted in what their row names, each with that column
    // True while ShowChartSettings writes template values into the controls, so that ApplySetting
    // ignores the signals this causes.
    bool isShowingSettings = false;
    // True during Refresh; Fail then shows no message.
    bool refreshing = false;
    // The template's Y maximum as Load found it; a tenth of it is the step of the two Y axis
    // buttons.
    int initialYMax = 0;
    // The chart template, not the source report. The viewer holds a bare pointer to it, so it has
    // to stay the same object.
    std::unique_ptr<tav::Report> report = std::make_unique<tav::Report>();

    ChartPageView* GRDisplayViewer1 = nullptr;
    QComboBox* tcbxdata = nullptr;
    QTableWidget* listGrid = nullptr;
    QHash<QString, QCheckBox*> flags;
    QHash<int, QRadioButton*> kinds;
    QHash<QString, QAbstractSpinBox*> numbers;
    QDoubleSpinBox* numYAxismax = nullptr;
};

FrmReportChart::FrmReportChart(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setObjectName(QString::fromLatin1(chart_window::FormName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("图表中心"));
    BuildControls();
    // Set before a template is loaded, so the first fetch in Load already finds it. The lambda may
    // hold this because the window owns the report.
    d->report->onInitialize = [this](tav::Report&) { Report_Initialize(); };
}

FrmReportChart::~FrmReportChart() = default;

void FrmReportChart::BuildControls()
{
    using namespace chart_window;
    auto* outer = new QHBoxLayout(this);
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("elsSettings"));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);

    auto* xRow = new QHBoxLayout;
    xRow->addWidget(new QLabel(QStringLiteral("X轴数据"), side));
    d->tcbxdata = new QComboBox(side);
    d->tcbxdata->setObjectName(QStringLiteral("tcbxdata"));
    d->tcbxdata->installEventFilter(this); // Enter moves on, as Tab does
    xRow->addWidget(d->tcbxdata, 1);
    auto* cmdrefresh = commandButton(side, "cmdrefresh", "刷新");
    xRow->addWidget(cmdrefresh);
    sideLayout->addLayout(xRow);

    auto* yFrame = new QGroupBox(QStringLiteral("Y轴显示数据设置"), side);
    auto* yLayout = new QVBoxLayout(yFrame);
    d->listGrid = new QTableWidget(0, 3, yFrame);
    d->listGrid->setObjectName(QStringLiteral("listGrid"));
    d->listGrid->setHorizontalHeaderLabels({QStringLiteral("显示"), QStringLiteral("字段"), QStringLiteral("字段名称")});
    d->listGrid->verticalHeader()->hide();
    // the field's name is the window's to know; the user reads its caption
    d->listGrid->setColumnHidden(YFieldNo, true);
    d->listGrid->horizontalHeader()->setStretchLastSection(true);
    d->listGrid->setEditTriggers(QAbstractItemView::NoEditTriggers); // check marks only
    yLayout->addWidget(d->listGrid);
    sideLayout->addWidget(yFrame, 1);

    auto* kindFrame = new QGroupBox(QStringLiteral("图表类型"), side);
    auto* kindLayout = new QGridLayout(kindFrame);
    auto* kindGroup = new QButtonGroup(kindFrame);
    int i = 0;
    for (const KindControl& k : Kinds) {
        auto* option = new QRadioButton(utf8(k.caption), kindFrame);
        option->setObjectName(QString::fromLatin1(k.name));
        kindGroup->addButton(option, k.kind);
        kindLayout->addWidget(option, i / 2, i % 2);
        d->kinds.insert(k.kind, option);
        ++i;
        const int kind = k.kind;
        // setChecked does not emit clicked, so filling the controls in ShowChartSettings does not
        // come back through this handler.
        connect(option, &QRadioButton::clicked, this,
                [this, kind] { ApplySetting([kind](tav::ReportBox& b) { tav::ReportChartBox(b).setKind(kind); }); });
    }
    sideLayout->addWidget(kindFrame);

    auto* lookFrame = new QGroupBox(QStringLiteral("图表设置"), side);
    auto* lookLayout = new QGridLayout(lookFrame);
    i = 0;
    for (const FlagControl& f : Flags) {
        auto* box = new QCheckBox(utf8(f.caption), lookFrame);
        box->setObjectName(QString::fromLatin1(f.name));
        lookLayout->addWidget(box, i / 2, i % 2);
        d->flags.insert(QString::fromLatin1(f.key), box);
        ++i;
        const char* key = f.key;
        connect(box, &QCheckBox::clicked, this, [this, key](bool on) {
            ApplySetting([key, on](tav::ReportBox& b) {
                tav::ReportChartBox chart(b);
                if (qstrcmp(key, tav::chart_key::BackStyle) == 0)
                    chart.setInteger(key, on ? SilverBackground : PlainBackground);
                else
                    chart.setFlag(key, on);
            });
        });
    }
    sideLayout->addWidget(lookFrame);

    auto* numberFrame = new QWidget(side);
    auto* numberLayout = new QFormLayout(numberFrame);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    for (const NumberControl& n : Numbers) {
        const char* key = n.key;
        QAbstractSpinBox* box = nullptr;
        if (n.whole) {
            auto* spin = new QSpinBox(numberFrame);
            spin->setRange(-WholeBound, WholeBound);
            // valueChanged, unlike clicked, is also emitted when code calls setValue. StepYAxisMax
            // relies on that; for ShowChartSettings the isShowingSettings flag holds the change
            // back in ApplySetting.
            connect(spin, &QSpinBox::valueChanged, this, [this, key](int v) {
                ApplySetting([key, v](tav::ReportBox& b) { tav::ReportChartBox(b).setInteger(key, v); });
            });
            box = spin;
        } else {
            auto* spin = new QDoubleSpinBox(numberFrame);
            spin->setDecimals(0);
            spin->setRange(-RealBound, RealBound);
            connect(spin, &QDoubleSpinBox::valueChanged, this, [this, key](double v) {
                ApplySetting([key, v](tav::ReportBox& b) { tav::ReportChartBox(b).setReal(key, v); });
            });
            if (qstrcmp(key, tav::chart_key::YAxisMax) == 0)
                d->numYAxismax = spin;
            box = spin;
        }
        box->setObjectName(QString::fromLatin1(n.name));
        // Without this, typing 500 would apply 5, 50 and 500 and redraw the chart each time; now a
        // typed number is applied once it is finished.
        box->setKeyboardTracking(false);
        numberLayout->addRow(utf8(n.label), box);
        d->numbers.insert(QString::fromLatin1(key), box);
    }
    sideLayout->addWidget(numberFrame);

    auto* buttons = new QGridLayout;
    auto* wider = commandButton(side, "cmdBarWidthPercentbigger", "放大柱图宽度");
    auto* narrower = commandButton(side, "cmdBarWidthPercentsmaller", "缩小柱图宽度");
    auto* yBigger = commandButton(side, "cmdybigger", "放大Y轴");
    auto* ySmaller = commandButton(side, "cmdysmaller", "缩小Y轴");
    buttons->addWidget(wider, 0, 0);
    buttons->addWidget(narrower, 0, 1);
    buttons->addWidget(yBigger, 1, 0);
    buttons->addWidget(ySmaller, 1, 1);
    sideLayout->addLayout(buttons);

    d->GRDisplayViewer1 = new ChartPageView(this);
    d->GRDisplayViewer1->setObjectName(QStringLiteral("GRDisplayViewer1"));
    // The settings scroll when the window is lower than they are (the work area of a 1024x768 screen),
    // so that the last buttons are never cut off.
    auto* sideScroll = new QScrollArea(this);
    sideScroll->setObjectName(QStringLiteral("elsSettingsScroll"));
    sideScroll->setFrameShape(QFrame::NoFrame);
    sideScroll->setWidgetResizable(true);
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideScroll->setWidget(side);
    // The size hint is taken after the controls are in place. Horizontal scrolling is off, so the
    // width must leave room for the vertical bar beside the widest row.
    sideScroll->setMinimumWidth(side->sizeHint().width() + sideScroll->verticalScrollBar()->sizeHint().width());
    sideScroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    outer->addWidget(sideScroll);
    outer->addWidget(d->GRDisplayViewer1, 1);

    connect(wider, &QPushButton::clicked, this, [this] { StepBarWidth(2); });
    connect(narrower, &QPushButton::clicked, this, [this] { StepBarWidth(-2); });
    connect(yBigger, &QPushButton::clicked, this, [this] { StepYAxisMax(1); });
    connect(ySmaller, &QPushButton::clicked, this, [this] { StepYAxisMax(-1); });
    connect(cmdrefresh, &QPushButton::clicked, this, &FrmReportChart::Refresh);
}

bool FrmReportChart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->tcbxdata && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true afterwards keeps the key from the combo box once the focus has moved.
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmReportChart::FormShow(const QString& Caption_name, const QString& reportName, const QString& Source_mode,
                              QWidget* viewer)
{
    // qobject_cast gives null for a null viewer as for one of another class, so one message covers
    // both and a viewer without a report.
    auto* display = qobject_cast<tav::ReportDisplayViewer*>(viewer);
    if (!display || !display->report()) {
        Fail(QStringLiteral("没有可用于图表的报表。"));
        return;
    }
    ShowReport(Caption_name, reportName, Source_mode, *display->report());
}

void FrmReportChart::ShowReport(const QString& Caption_name, const QString& reportName, const QString& Source_mode,
                                const tav::Report& report)
{
    d->chartTitle = Caption_name;
    d->reportName = reportName;
    d->sourceMode = Source_mode;
    // Presented before loading, so the window stays up when Load fails, with the chart as far as
    // it got.
    FormRegistry::instance().Present(this); // a tab of the main window, as wide as it
    // The source report is used only during this call: its records are copied, so it may change or
    // go afterwards.
    Load(report);
}

void FrmReportChart::Load(const tav::Report& report)
{
    tav::WaitCursor wait;
    auto fail = [&](const QString& description) {
        // The wait cursor goes before the message box opens, so the user does not have to answer
        // it under a busy pointer.
        wait.restore();
        Fail(description);
    };
    // every window has a table of its own, so two charts of the same report never share data
    d->tableName = QStringLiteral("rpt%1_chart%2").arg(d->reportName.trimmed()).arg(++chart_window::instanceCounter);
    if (const QString problem = chart_table::identifierProblem(d->tableName); !problem.isEmpty())
        return fail(QStringLiteral("报表名称不能用作图表表名：%1").arg(problem));
    const QStringList fields = chart_table::chartFields(report);
    d->chartColumns.clear();
    for (const QString& f : fields) {
        const QString column = f.trimmed();
        if (const QString problem = chart_table::identifierProblem(column); !problem.isEmpty())
            return fail(QStringLiteral("字段不能用于图表：%1").arg(problem));
        // SQLite compares column names without regard to case, so Weight and weight could not
        // stand in one table.
        for (const QString& seen : std::as_const(d->chartColumns))
            if (seen.compare(column, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("字段“%1”重复，不能用于图表。").arg(column));
        d->chartColumns << column;
    }
    // A bar adds up quantities, weights, amounts and points; a running balance is the last balance of
    // each account under the bar added up; a price of one piece, a rate or a code is no bar at all.
    d->seriesColumns.clear();
    d->lastColumns.clear();
    d->unitColumns.clear();
    QStringList tableFields = fields;
    const Helper& helper = SharedHelper();
    for (const QString& f : chart_table::seriesFields(report)) {
        const QString column = f.trimmed();
        const FieldConfig entry = helper.GetFieldConfig(d->reportName.trimmed(), column);
        const HelperFormats::FieldTotal total = HelperFormats::TotalOf(column, entry.FormatNo());
        if (total == HelperFormats::FieldTotal::None)
            continue;
        // the column naming each row's unit goes into the chart table too; a bar needs it to add
        // only like things, and without it the field makes no bar
        if (!entry.UnitOf().isEmpty()) {
            const tav::ReportField* unit = report.fieldByName(entry.UnitOf());
            if (!unit || !chart_table::identifierProblem(unit->name.trimmed()).isEmpty())
                continue;
            // Two series may share a unit column, and it may itself be a visible field; adding it
            // twice would give the table two columns of one name.
            if (!tableFields.contains(unit->name, Qt::CaseInsensitive))
                tableFields << unit->name;
            d->unitColumns.insert(column, unit->name.trimmed());
        }
        d->seriesColumns << column;
        if (total != HelperFormats::FieldTotal::Last)
            continue;
        // the account column goes into the chart table, shown or not, but is offered as no axis
        const tav::ReportField* account = report.fieldByName(entry.BalanceOf());
        const QString key = account ? account->name.trimmed() : QString();
        if (!key.isEmpty() && chart_table::identifierProblem(key).isEmpty()
            && !tableFields.contains(account->name, Qt::CaseInsensitive))
            tableFields << account->name;
        // No account field gives an empty key, which identifierProblem rejects like an unusable
        // one. Both store an empty text, and the entry itself still marks the series as a running
        // balance.
        d->lastColumns.insert(column, chart_table::identifierProblem(key).isEmpty() ? key : QString());
    }
    // the table is written also without rows, so that the chart shows empty instead of failing
    if (!SharedDataAccessor()->CreateLocalTable(d->tableName, chart_table::chartRecords(report, tableFields)))
        return; // the data service has shown why

    const QString templatePath = ReportHelper::ReportFolder() + QStringLiteral("chart.grf");
    const tav::ReportResult loaded = d->report->loadFromFile(templatePath);
    // A template that loads but lacks the box counts as failed too, because the box is
    // dereferenced further down without another test.
    if (!loaded.ok || !chartBox())
        return fail(loaded.ok ? QStringLiteral("图表模板中没有图表框“chartbar”：%1").arg(templatePath) : loaded.error);
    d->GRDisplayViewer1->setReport(d->report.get());
    d->GRDisplayViewer1->start();
    // Comes after the start, so the controls show the box as the fetch left it.
    ShowChartSettings();
    // Read from the box, not from the spin box, which shows the value cut to its own range and to
    // whole numbers. A maximum of 2.5 counts as 2 here.
    const auto yMax = chart_window::roundedWhole(tav::ReportChartBox(*chartBox()).real(tav::chart_key::YAxisMax));
    if (!yMax)
        return fail(QStringLiteral("图表的Y轴最大值超出范围。"));
    d->initialYMax = *yMax;
}

void FrmReportChart::Report_Initialize()
{
    if (tav::ReportBox* box = chartBox())
        FillNormalValues(*box);
    else
        Fail(QStringLiteral("图表模板中没有图表框“chartbar”。"));
}

bool FrmReportChart::FillNormalValues(tav::ReportBox& pChart)
{
    using namespace chart_window;
    tav::ReportChartBox chart(pChart);
    // Emptied first, so that a return on an error below leaves an empty chart rather than figures
    // from the previous fill.
    chart.setSeriesCount(0);
    chart.setGroupCount(0);
    // the X field and the Y list are filled once and then keep the user's choices
    if (d->listGrid->rowCount() == 0) {
        FillXCandidates(d->chartColumns);
        FillYList();
    }
    // The item's data is the column name, while its text is the caption. It is empty when
    // FillXCandidates found no column to offer.
    const QString x = d->tcbxdata->currentData().toString();
    if (x.isEmpty()) {
        Fail(QStringLiteral("没有可作为X轴的字段。"));
        return false;
    }
    QVector<chart_table::Series> ys;
    QStringList labels;
    for (int r = 0; r < d->listGrid->rowCount(); ++r)
        if (d->listGrid->item(r, YVisible)->checkState() != Qt::Unchecked) {
            // Taken from the hidden column, as captions need not be unique. A series without an
            // entry gets false and empty texts from the maps, which makes it a plain sum.
            const QString column = d->listGrid->item(r, YFieldNo)->text();
            ys.append({column, d->lastColumns.contains(column), d->lastColumns.value(column),
                       d->unitColumns.value(column)});
            labels << d->listGrid->item(r, YFieldName)->text();
        }
    const tav::RecordSetPtr rs =
        SharedDataAccessor()->Execute(chart_table::sumQuery(d->tableName, x, ys), true);
    if (!rs) {
        Fail(QStringLiteral("图表数据无法统计。"));
        return false;
    }
    chart.setSeriesCount(int(ys.size()));
    chart.setGroupCount(rs->count());
    chart.setText(tav::chart_key::Title, d->chartTitle);
    for (int s = 0; s < ys.size(); ++s)
        chart.setSeriesLabel(s, labels[s]);
    for (int g = 0; g < rs->count(); ++g) {
        // The query puts the X value after the totals: with two series, columns 0 and 1 are the
        // values and column 2 is the label.
        chart.setGroupLabel(g, rs->value(g, int(ys.size())).toString());
        for (int s = 0; s < ys.size(); ++s)
            chart.setValue(s, g, rs->value(g, s).toDouble());
    }
    return true;
}

void FrmReportChart::FillXCandidates(const QStringList& columns)
{
    d->tcbxdata->clear();
    Helper& helper = SharedHelper();
    // Parallel lists: codes[i] is the column behind captions[i].
    QStringList captions, codes;
    for (const QString& column : columns) {
        // number and check-box fields make no X axis
        const tav::RecordSetPtr marked = SharedDataAccessor()->Execute(
            QStringLiteral("select 1 from tbFieldName where field_name = $1 "
                           "and control_type in ('TDBNumber', 'CheckBox') limit 1"),
            false, {column});
        // When the look-up itself fails, marked is null and the column is still offered.
        if (marked && marked->count() > 0)
            continue;
        // titled as the report titles it: its module's dictionary rows, then the global ones
        const QString caption = helper.GetWordChinese(d->reportName.trimmed(), column);
        // A code and its name under one caption are one choice, the name: the axis reads 现金, not 01.
        const int twin = int(captions.indexOf(caption));
        if (twin >= 0) {
            // The entry keeps its place and only its column changes: under one caption, dept_no
            // followed by dept_name ends as dept_name, and in the reverse order dept_name stays.
            // Of two names, or two codes, the first wins.
            if (chart_window::isCode(codes[twin]) && !chart_window::isCode(column))
                codes[twin] = column;
            continue;
        }
        captions << caption;
        codes << column;
    }
    for (int i = 0; i < captions.size(); ++i)
        d->tcbxdata->addItem(captions[i], codes[i]);
    // An index of -1 leaves nothing selected, which FillNormalValues reports as having no X field.
    d->tcbxdata->setCurrentIndex(d->tcbxdata->count() > 0 ? 0 : -1);
}

void FrmReportChart::FillYList()
{
    using namespace chart_window;
    Helper& helper = SharedHelper();
    d->listGrid->setRowCount(int(d->seriesColumns.size()));
    for (int r = 0; r < d->seriesColumns.size(); ++r) {
        auto* visible = new QTableWidgetItem;
        visible->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        visible->setCheckState(Qt::Checked);
        d->listGrid->setItem(r, YVisible, visible);
        // Has to be the exact text from seriesColumns, because FillNormalValues looks it up in
        // lastColumns and unitColumns.
        d->listGrid->setItem(r, YFieldNo, new QTableWidgetItem(d->seriesColumns[r]));
        d->listGrid->setItem(r, YFieldName,
                             new QTableWidgetItem(helper.GetWordChinese(d->reportName.trimmed(), d->seriesColumns[r])));
    }
}

void FrmReportChart::ShowChartSettings()
{
    using namespace chart_window;
    tav::ReportBox* box = chartBox();
    if (!box)
        return;
    // From here to the reset, signals from the spin boxes are ignored. Otherwise a template value
    // that a box rounds or cuts to its range would be written back: 2.5 would be stored as a whole
    // number.
    d->isShowingSettings = true;
    const tav::ReportChartBox chart(*box);
    for (QRadioButton* option : std::as_const(d->kinds)) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    // The map gives null for a kind without a button, so a kind outside 1 to 8 is passed over.
    if (QRadioButton* option = d->kinds.value(int(chart.kind())))
        option->setChecked(true);
    for (auto it = d->flags.cbegin(); it != d->flags.cend(); ++it) {
        const QByteArray key = it.key().toLatin1();
        // Any style but 2 shows as silver, not just style 1.
        it.value()->setChecked(key == tav::chart_key::BackStyle ? chart.integer(key) != PlainBackground
                                                                : chart.flag(key));
    }
    for (auto it = d->numbers.cbegin(); it != d->numbers.cend(); ++it) {
        const QByteArray key = it.key().toLatin1();
        // The box's class tells how the setting is stored: QSpinBox for integers, QDoubleSpinBox
        // for reals. Neither derives from the other, so the order of the casts does not matter.
        if (auto* whole = qobject_cast<QSpinBox*>(it.value()))
            whole->setValue(chart.integer(key));
        else if (auto* real = qobject_cast<QDoubleSpinBox*>(it.value()))
            real->setValue(chart.real(key));
    }
    d->isShowingSettings = false;
}

void FrmReportChart::ApplySetting(const std::function<void(tav::ReportBox&)>& change)
{
    if (d->isShowingSettings)
        return;
    tav::ReportBox* box = chartBox();
    if (!box) {
        Fail(QStringLiteral("图表模板中没有图表框“chartbar”。"));
        return;
    }
    change(*box);
    // A redraw and not a reload: the values in the box stay and no query runs, since a setting
    // touches only the look.
    d->GRDisplayViewer1->redraw();
}

void FrmReportChart::StepBarWidth(int step)
{
    tav::ReportBox* box = chartBox();
    if (!box) {
        Fail(QStringLiteral("图表模板中没有图表框“chartbar”。"));
        return;
    }
    tav::ReportChartBox chart(*box);
    const int w = chart.integer(tav::chart_key::BarWidthPercent) + step;
    // A step up stops at 100, so 99 + 2 becomes 100. A step down that reaches 0 or less gives 2,
    // so 2 - 2 stays at 2 and the bars never vanish.
    chart.setInteger(tav::chart_key::BarWidthPercent, step > 0 ? (w >= 100 ? 100 : w) : (w <= 0 ? 2 : w));
    d->GRDisplayViewer1->redraw();
}

// The step is a tenth of the template's maximum, not of the current one, so a step up and a step
// down cancel out: from 500 the buttons go to 550, then 600, and back by 50.
void FrmReportChart::StepYAxisMax(int direction)
{
    // the box's change handler then sets the axis and redraws
    d->numYAxismax->setValue(d->numYAxismax->value() + direction * d->initialYMax * 0.1);
}

void FrmReportChart::Refresh()
{
    // a refresh that fails ends quietly: the chart stays as far as it was filled
    tav::WaitCursor wait;
    // The flag has to span the whole reload, because Fail is called from inside it by way of
    // onInitialize.
    d->refreshing = true;
    d->GRDisplayViewer1->reload();
    d->refreshing = false;
}

void FrmReportChart::Fail(const QString& description) const
{
    if (d->refreshing)
        return;
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), description});
}

QString FrmReportChart::chartTableName() const
{
    return d->tableName;
}

tav::Report& FrmReportChart::chartReport() const
{
    return *d->report;
}

// Looked up by name at each call rather than kept. It can be null, so callers test it first; Load
// does so once, right after loading the template.
tav::ReportBox* FrmReportChart::chartBox() const
{
    return d->report->boxByName(QString::fromLatin1(chart_window::ChartBoxName));
}

ChartPageView* FrmReportChart::viewer() const
{
    return d->GRDisplayViewer1;
}

QComboBox* FrmReportChart::xField() const
{
    return d->tcbxdata;
}

QTableWidget* FrmReportChart::yList() const
{
    return d->listGrid;
}

// Stays 0 in a new window when Load stops before its last step.
int FrmReportChart::initialYMax() const
{
    return d->initialYMax;
}

#include "moc_FrmReportChart.cpp"

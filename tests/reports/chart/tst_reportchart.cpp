// The chart window of a report and the chart box of the report kit: the chart table copied from
// the report, the X and Y candidates by the field dictionary, the sums per X value, every look
// setting on the chart box and in its drawing, the rendering through the kit (page and PDF), two
// windows on the same report model, the failures, and the report window's chart button.
#include "ChartPageView.h"
#include "ChartRegistration.h"
#include "ConditionPanel.h"
#include "ColumnSettings.h"
#include "ColumnSettingsPanel.h"
#include "DataAccessor.h"
#include "FormRegistry.h"
#include "FrmReportChart.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "QueryRegistration.h"
#include "Report.h"
#include "ReportChart.h"
#include "ReportDisplayViewer.h"
#include "ReportHelper.h"
#include "ReportLayout.h"
#include "ReportPrint.h"
#include "ReportPrintViewer.h"
#include "PrintHands.h"
#include "Workbook.h"
#include "SetData.h"
#include "SqliteDatabase.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmQuery.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QCheckBox>
#include <QChart>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QLegend>
#include <QLegendMarker>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QValueAxis>
#include <QXYSeries>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Dictionary rows of the report's fields: a text and a combo field, a number and a check box;
// cz_wgt has a row of the report's own module ("日报") only, cz_note none.
const char* const kFixture = R"SQL(
insert into tbFieldName (model_no, field_name, chinese_name, control_type) values
  ('global', 'cz_dept', '部门', 'TDBText'), ('global', 'cz_kind', '款式', 'TDBCombo'),
  ('global', 'cz_amt', '金额', 'TDBNumber'), ('global', 'cz_flag', '勾选', 'CheckBox'),
  ('日报', 'cz_wgt', '重量', 'TDBText');
-- an account flow: a code and its name under one caption, a line amount, a running balance, a price
insert into tbFieldName (model_no, field_name, chinese_name, control_type, format_no) values
  ('流水', 'cz_type_no', '账户类型', 'TDBCombo', ''), ('流水', 'cz_type_name', '账户类型', 'TDBText', ''),
  ('流水', 'cz_acct', '账户', 'TDBText', ''), ('流水', 'cz_amount', '发生额', 'TDBNumber', 'amt'),
  ('流水', 'cz_balance', '余额', 'TDBNumber', 'bal'), ('流水', 'cz_prc', '单价', 'TDBNumber', 'prc');
-- the balance runs per account
update tbFieldName set balance_of = 'cz_acct' where model_no = '流水' and field_name = 'cz_balance';
-- a partner's balances: a weight counted in the material its row names, and money
insert into tbFieldName (model_no, field_name, chinese_name, control_type, format_no, unit_of) values
  ('往来', 'cz_cust', '往来单位', 'TDBText', '', ''), ('往来', 'cz_mat', '材料', 'TDBText', '', ''),
  ('往来', 'cz_weight', '重量', 'TDBNumber', 'wgt', 'cz_mat'), ('往来', 'cz_money', '金额', 'TDBNumber', 'amt', '');
)SQL";

struct Field
{
    const char* name;
    tav::ReportFieldType type;
    bool visible;
};

// A report as the report window shows it: fields, one column per field, records handed in.
std::unique_ptr<tav::Report> makeReport(const QVector<Field>& fields, const QVector<QVariantList>& rows)
{
    auto report = std::make_unique<tav::Report>();
    tav::ReportDesign design;
    design.hasDetailGrid = true;
    for (const Field& f : fields) {
        design.fields.append({QString::fromLatin1(f.name), f.type, {}});
        tav::ReportColumn c;
        c.name = c.dataField = c.title = QString::fromLatin1(f.name);
        c.visible = f.visible;
        design.detail.columns.append(c);
    }
    report->setDesign(design);
    for (const QVariantList& row : rows) {
        const int r = report->appendRecord();
        for (int c = 0; c < row.size(); ++c)
            report->setRecordValue(r, QString::fromLatin1(fields[c].name), row[c]);
    }
    return report;
}

const QVector<Field> kFields = {
    {"cz_dept", tav::ReportFieldType::Text, true},   {"cz_kind", tav::ReportFieldType::Text, true},
    {"cz_amt", tav::ReportFieldType::Float, true},   {"cz_wgt", tav::ReportFieldType::Float, true},
    {"cz_flag", tav::ReportFieldType::Boolean, true}, {"cz_note", tav::ReportFieldType::Text, true},
    {"cz_hidden", tav::ReportFieldType::Float, false},
};

std::unique_ptr<tav::Report> salesReport()
{
    return makeReport(kFields, {
                                   {S("一店"), S("戒指"), 10.5, 1, true, S("a"), 7},
                                   {S("二店"), S("项链"), 20, 2, false, QString(), 7},
                                   {S("一店"), S("项链"), 4.5, 3, true, S("  "), 7},
                               });
}

QStringList comboCodes(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemData(i).toString();
    return out;
}

QStringList comboTexts(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QStringList yRows(const QTableWidget* grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, column)->text();
    return out;
}

tav::RecordSetPtr localRows(const QString& sql)
{
    return SharedDataAccessor()->Execute(sql, true);
}

QString groupsText(const tav::ReportBox& box)
{
    QStringList out;
    for (int g = 0; g < box.chartData.groupLabels.size(); ++g) {
        QStringList values;
        for (const tav::ReportChartSeries& s : box.chartData.series)
            values << QString::number(s.values.value(g));
        out << box.chartData.groupLabels[g] + u'=' + values.join(u'/');
    }
    return out.join(u';');
}

// The properties of the drawn chart that the look settings reach.
enum class Probe
{
    DropShadow,
    BackgroundIsWhite,
    GridLines,
    BarLabels,
    LegendVisible,
    FirstLegendLabel,
    XAxisLabels,
    YAxisLabels,
    SeriesType,
    PointsVisible,
    PenWidth,
    MarkerSize,
    XAxisAngle,
    YTickInterval,
    YMax,
    BarWidth
};

QVariant probe(QChart& chart, Probe p)
{
    auto* x = chart.axes(Qt::Horizontal).value(0);
    auto* y = qobject_cast<QValueAxis*>(chart.axes(Qt::Vertical).value(0));
    QAbstractSeries* first = chart.series().value(0);
    switch (p) {
    case Probe::DropShadow:
        return chart.isDropShadowEnabled();
    case Probe::BackgroundIsWhite:
        return chart.backgroundBrush().style() == Qt::SolidPattern && chart.backgroundBrush().color() == Qt::white;
    case Probe::GridLines:
        return x && x->isGridLineVisible();
    case Probe::BarLabels:
        return qobject_cast<QAbstractBarSeries*>(first)->isLabelsVisible();
    case Probe::LegendVisible:
        return chart.legend()->isVisible();
    case Probe::FirstLegendLabel:
        return chart.legend()->markers().value(0)->label();
    case Probe::XAxisLabels:
        return x && x->labelsVisible();
    case Probe::YAxisLabels:
        return y && y->labelsVisible();
    case Probe::SeriesType:
        return int(first->type());
    case Probe::PointsVisible:
        return qobject_cast<QXYSeries*>(first)->pointsVisible();
    case Probe::PenWidth:
        return qobject_cast<QXYSeries*>(first)->pen().width();
    case Probe::MarkerSize:
        return qobject_cast<QXYSeries*>(first)->markerSize();
    case Probe::XAxisAngle:
        return x ? x->labelsAngle() : -1;
    case Probe::YTickInterval:
        return y ? y->tickInterval() : -1.0;
    case Probe::YMax:
        return y ? y->max() : -1.0;
    case Probe::BarWidth:
        return qobject_cast<QAbstractBarSeries*>(first)->barWidth();
    }
    return {};
}

int nonWhitePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++n;
    return n;
}

} // namespace

Q_DECLARE_METATYPE(Probe)

class TestReportChart : public QObject
{
    Q_OBJECT

    QString db;
    QTemporaryDir work;
    tav::RecordingDialogs* rec = nullptr;
    std::unique_ptr<tav::DialogSeam> previous;

    FrmReportChart* open(const tav::Report& report, const QString& name = QStringLiteral("日报"))
    {
        auto* w = new FrmReportChart;
        w->ShowReport(S("销售日报"), name, QStringLiteral("access"), report);
        w->show();
        return w;
    }

    QString shippedTemplates() const { return testdb::sourcePath(QStringLiteral("resources/rp")); }

    // A copy of the shipped chart template with some settings changed, in a folder of its own.
    QString templateWith(const QMap<QString, QString>& settings)
    {
        tav::Report t;
        if (!t.loadFromFile(shippedTemplates() + QStringLiteral("/chart.grf")).ok)
            return {};
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            t.boxByName(QStringLiteral("chartbar"))->chart.insert(it.key(), it.value());
        const QString folder = work.filePath(QString::number(++folders));
        QDir().mkpath(folder);
        return t.saveToFile(folder + QStringLiteral("/chart.grf")).ok ? folder : QString();
    }
    int folders = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        db = testdb::createDatabase(QStringLiteral("demo")); // the demo shop's account flows
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        ReleaseSharedHelper();
        SetData::SetMessageTitle(S("金钻珠宝"));
        auto recorder = std::make_unique<tav::RecordingDialogs>();
        rec = recorder.get();
        previous = tav::setDialogs(std::move(recorder));
        RegisterChartWindows();
        RegisterQueryWindows();
    }

    void init()
    {
        ReportHelper::SetReportFolder(shippedTemplates());
        rec->clear();
    }

    void cleanup()
    {
        // picked first: a window takes its own top-level children (a list's drop-down) with it
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<FrmReportChart*>(w) || qobject_cast<frmQuery*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
    }

    void cleanupTestCase()
    {
        tav::setDialogs(std::move(previous));
        ReleaseSharedHelper();
    }

    // The table holds the visible fields and every record; empty values are Null, long ones are
    // kept to 64 characters.
    void chartTable()
    {
        const QString long64 = QString(64, u'长');
        const auto report = makeReport(kFields, {
                                                    {S("一店"), long64, 1.25, QVariant(), true, long64 + u'尾', 1},
                                                    {QString(), S("   "), QVariant(), 2, false, S(" x "), 1},
                                                });
        FrmReportChart* w = open(*report);
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
        const auto rs = localRows(QStringLiteral("select * from %1 order by x")
                                      .arg(tav::SqliteDatabase::quoteIdentifier(w->chartTableName())));
        QVERIFY(rs);
        QStringList columns;
        for (const auto& f : rs->fields())
            columns << f.name;
        QCOMPARE(columns, (QStringList{"x", "cz_dept", "cz_kind", "cz_amt", "cz_wgt", "cz_flag", "cz_note"}));
        QCOMPARE(rs->count(), 2);
        QCOMPARE(rs->value(0, "cz_kind").toString(), long64);
        QCOMPARE(rs->value(0, "cz_note").toString(), long64);
        QCOMPARE(rs->value(0, "cz_amt").toString(), QStringLiteral("1.25"));
        QVERIFY(rs->value(0, "cz_wgt").isNull());
        QVERIFY(rs->value(1, "cz_dept").isNull());
        QVERIFY(rs->value(1, "cz_kind").isNull());
        QCOMPARE(rs->value(1, "cz_note").toString(), QStringLiteral(" x "));
    }

    // X: the columns the dictionary does not mark as number or check box, captioned as the report
    // captions them (its module's rows, then "global"); Y: the visible floating-point fields, ticked.
    void candidates()
    {
        const auto report = salesReport();
        FrmReportChart* w = open(*report);
        QCOMPARE(comboCodes(w->xField()), (QStringList{"cz_dept", "cz_kind", "cz_wgt", "cz_note"}));
        QCOMPARE(comboTexts(w->xField()), (QStringList{S("部门"), S("款式"), S("重量"), "cz_note"}));
        QCOMPARE(w->xField()->currentData().toString(), QStringLiteral("cz_dept"));
        QCOMPARE(yRows(w->yList(), 1), (QStringList{"cz_amt", "cz_wgt"}));
        QCOMPARE(yRows(w->yList(), 2), (QStringList{S("金额"), S("重量")}));
        for (int r = 0; r < w->yList()->rowCount(); ++r)
            QCOMPARE(w->yList()->item(r, 0)->checkState(), Qt::Checked);
        QCOMPARE(w->chartBox()->chartData.series.size(), 2);
        QCOMPARE(w->chartBox()->chart.value(QStringLiteral("title")), S("销售日报"));
    }

    // An account flow: the axis offers a code and its name once, by the name; the series are the line
    // amounts and the balance, each by its caption, no price of one piece; a group's amount is its flows
    // added up, its balance the last balance of each of its accounts added up (two cash accounts, one
    // of them hidden from the report's columns as 账户流水 hides its account codes).
    void runningBalance_data()
    {
        QTest::addColumn<bool>("accountShown");
        QTest::newRow("account shown") << true;
        QTest::newRow("account hidden") << false;
    }
    void runningBalance()
    {
        QFETCH(bool, accountShown);
        using T = tav::ReportFieldType;
        const auto report = makeReport({{"cz_type_no", T::Text, true},
                                        {"cz_type_name", T::Text, true},
                                        {"cz_acct", T::Text, accountShown},
                                        {"cz_amount", T::Float, true},
                                        {"cz_balance", T::Float, true},
                                        {"cz_prc", T::Float, true}},
                                       {{"01", S("现金"), "A", 100, 1100, 5},
                                        {"01", S("现金"), "A", -30, 1070, 5},
                                        {"02", S("银行卡"), "B", 500, 500, 5},
                                        {"01", S("现金"), "C", 64.5, 64.5, 5},
                                        {"01", S("现金"), "A", 25, 1095, 5}});
        FrmReportChart* w = open(*report, S("流水"));
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(comboCodes(w->xField()), accountShown ? (QStringList{"cz_type_name", "cz_acct"})
                                                       : QStringList{"cz_type_name"});
        QCOMPARE(yRows(w->yList(), 1), (QStringList{"cz_amount", "cz_balance"}));
        QCOMPARE(yRows(w->yList(), 2), (QStringList{S("发生额"), S("余额")}));
        QVERIFY(w->yList()->isColumnHidden(1));
        QCOMPARE(groupsText(*w->chartBox()), S("现金=159.5/1159.5;银行卡=500/500"));
        if (!accountShown)
            return;
        // by account: each account's own last balance
        QVERIFY(user::pick(w->xField(), S("账户")));
        QVERIFY(user::click(w, QStringLiteral("cmdrefresh")));
        QCOMPARE(groupsText(*w->chartBox()), S("A=95/1095;B=500/500;C=64.5/64.5"));
    }

    // A partner's balances: a bar adds one material's weight only (a money row of 0 mixes nothing in),
    // the money of all of them; by material each bar is one weight again.
    void barsOfLikeThings()
    {
        using T = tav::ReportFieldType;
        const auto report = makeReport({{"cz_cust", T::Text, true},
                                        {"cz_mat", T::Text, true},
                                        {"cz_weight", T::Float, true},
                                        {"cz_money", T::Float, true}},
                                       {{S("工厂"), "AU", 29.9, 16144},
                                        {S("工厂"), "AU750", -0.05, -30},
                                        {S("工厂"), "", 0, -80},
                                        {S("供应商"), "AG925", -198.187, 0},
                                        {S("供应商"), "", 0, -4299.87}});
        FrmReportChart* w = open(*report, S("往来"));
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(yRows(w->yList(), 1), (QStringList{"cz_weight", "cz_money"}));
        QVERIFY(user::pick(w->xField(), S("往来单位")));
        QVERIFY(user::click(w, QStringLiteral("cmdrefresh")));
        QCOMPARE(groupsText(*w->chartBox()), S("供应商=-198.187/-4299.87;工厂=0/16034"));
        QVERIFY(user::pick(w->xField(), S("材料")));
        QVERIFY(user::click(w, QStringLiteral("cmdrefresh")));
        QCOMPARE(groupsText(*w->chartBox()), S("=0/-4379.87;AG925=-198.187/0;AU=29.9/16144;AU750=-0.05/-30"));
    }

    // Sums per X value: Null and empty X together, Null and non-numeric Y as 0; a refresh keeps
    // the X choice and the check marks and recomputes.
    void sums_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<QString>("groups");
        QTest::newRow("by shop, both series") << "cz_dept" << QList<bool>{true, true} << S("=3/0;一店=15.5/5;二店=20/2");
        QTest::newRow("by kind, amount only") << "cz_kind" << QList<bool>{true, false} << S("=3;戒指=10.5;项链=20;饰品=5");
        QTest::newRow("nothing ticked: labels only") << "cz_dept" << QList<bool>{false, false} << S("=;一店=;二店=");
    }
    void sums()
    {
        QFETCH(QString, x);
        QFETCH(QList<bool>, ticked);
        QFETCH(QString, groups);
        const auto report = makeReport(kFields, {
                                                    {S("一店"), S("戒指"), 10.5, 1, true, S("a"), 0},
                                                    {S("二店"), S("项链"), 20, 2, false, S("b"), 0},
                                                    {S("一店"), S("饰品"), 2, 4, true, S("c"), 0},
                                                    {S("一店"), S("饰品"), 3, QVariant(), true, S("d"), 0},
                                                    {QString(), QString(), 3, QVariant(), true, S("e"), 0},
                                                    {S(" "), QString(), QVariant(), QVariant(), true, S("f"), 0},
                                                });
        FrmReportChart* w = open(*report);
        // a non-numeric amount in the table counts 0
        QVERIFY(localRows(QStringLiteral("update %1 set cz_amt = 'abc', cz_kind = null where x = 6")
                              .arg(tav::SqliteDatabase::quoteIdentifier(w->chartTableName()))));
        QVERIFY(user::pick(w->xField(), w->xField()->itemText(w->xField()->findData(x))));
        // a series is ticked or unticked by a click on its row and the space bar
        QTableWidget* series = w->yList();
        QCOMPARE(series->rowCount(), ticked.size());
        for (int r = 0; r < ticked.size(); ++r) {
            QVERIFY(series->item(r, 0));
            if ((series->item(r, 0)->checkState() == Qt::Checked) == ticked[r])
                continue;
            QVERIFY(user::clickItem(series, series->model()->index(r, 0)));
            QVERIFY(user::press(Qt::Key_Space));
            QCOMPARE(series->item(r, 0)->checkState() == Qt::Checked, ticked[r]);
        }
        QVERIFY(user::click(w, QStringLiteral("cmdrefresh")));
        QCOMPARE(w->xField()->currentData().toString(), x);
        QCOMPARE(groupsText(*w->chartBox()), groups);
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
    }

    // Every control sets its setting on the chart box at once, and the drawing follows.
    void lookSettings_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("input"); // a click for check boxes and options, else the number
        QTest::addColumn<int>("kindFirst");  // chart kind set before, 0: none
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Probe>("probe");
        QTest::addColumn<QVariant>("drawn");
        using P = Probe;
        const QVariant click;
        QTest::newRow("3D") << "Check3d" << click << 0 << "threeD" << "1" << P::DropShadow << QVariant(true);
        QTest::newRow("plain background") << "Checkbackcolorsliver" << click << 0 << "backStyle" << "2"
                                          << P::BackgroundIsWhite << QVariant(true);
        QTest::newRow("grid lines off") << "CheckCoordLineVisible" << click << 0 << "gridLines" << "0" << P::GridLines
                                        << QVariant(false);
        QTest::newRow("value labels") << "Checkdatavisible" << click << 0 << "valueLabels" << "1" << P::BarLabels
                                      << QVariant(true);
        QTest::newRow("legend off") << "Checktulivisible" << click << 0 << "legend" << "0" << P::LegendVisible
                                    << QVariant(false);
        QTest::newRow("legend values") << "Checktulidatavisible" << click << 0 << "legendValues" << "1"
                                       << P::FirstLegendLabel << QVariant(S("金额 35"));
        QTest::newRow("x texts off") << "CheckXAxisTextVisible" << click << 0 << "xAxisText" << "0" << P::XAxisLabels
                                     << QVariant(false);
        QTest::newRow("y texts off") << "CheckYAxisTextVisible" << click << 0 << "yAxisText" << "0" << P::YAxisLabels
                                     << QVariant(false);
        QTest::newRow("bar") << "Optionzhuzhuang" << click << 3 << "kind" << "1" << P::SeriesType
                             << QVariant(int(QAbstractSeries::SeriesTypeBar));
        QTest::newRow("pie") << "Optionbingzhuang" << click << 0 << "kind" << "2" << P::SeriesType
                             << QVariant(int(QAbstractSeries::SeriesTypePie));
        QTest::newRow("line") << "Optionliangxian" << click << 0 << "kind" << "3" << P::PointsVisible << QVariant(false);
        QTest::newRow("stacked bar") << "Optiondiejiazhuzhuang" << click << 0 << "kind" << "4" << P::SeriesType
                                     << QVariant(int(QAbstractSeries::SeriesTypeStackedBar));
        QTest::newRow("scatter") << "Optionsanliedian" << click << 0 << "kind" << "5" << P::SeriesType
                                 << QVariant(int(QAbstractSeries::SeriesTypeScatter));
        QTest::newRow("scatter line") << "Optionsanlielianxian" << click << 0 << "kind" << "6" << P::PointsVisible
                                      << QVariant(true);
        QTest::newRow("spline") << "Optionquxian" << click << 0 << "kind" << "7" << P::SeriesType
                                << QVariant(int(QAbstractSeries::SeriesTypeSpline));
        QTest::newRow("scatter spline") << "Optionsanliequxian" << click << 0 << "kind" << "8" << P::PointsVisible
                                        << QVariant(true);
        QTest::newRow("line weight") << "numLineWeight" << QVariant(5) << 3 << "lineWeight" << "5" << P::PenWidth
                                     << QVariant(5);
        QTest::newRow("point size") << "numpointWeight" << QVariant(12) << 5 << "pointSize" << "12" << P::MarkerSize
                                    << QVariant(12.0);
        QTest::newRow("x text angle") << "numXAxisTextAngle" << QVariant(-45) << 0 << "xAxisTextAngle" << "-45"
                                      << P::XAxisAngle << QVariant(-45);
        QTest::newRow("y step") << "numYAxisSpace" << QVariant(5.0) << 0 << "yAxisSpace" << "5" << P::YTickInterval
                                << QVariant(5.0);
        QTest::newRow("y max") << "numYAxismax" << QVariant(80.0) << 0 << "yAxisMax" << "80" << P::YMax
                               << QVariant(80.0);
        QTest::newRow("x step kept") << "numXAxisSpace" << QVariant(3.0) << 0 << "xAxisSpace" << "3" << P::BarWidth
                                     << QVariant(0.6);
        QTest::newRow("whole box beyond 16 bits") << "numXAxisTextAngle" << QVariant(40000) << 0 << "xAxisTextAngle"
                                                  << "40000" << P::XAxisAngle << QVariant(40000);
    }
    void lookSettings()
    {
        QFETCH(QString, control);
        QFETCH(QVariant, input);
        QFETCH(int, kindFirst);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(Probe, probe);
        QFETCH(QVariant, drawn);
        const auto report = salesReport();
        FrmReportChart* w = open(*report);
        static const char* const options[] = {"", "Optionzhuzhuang", "Optionbingzhuang", "Optionliangxian",
                                              "Optiondiejiazhuzhuang", "Optionsanliedian"};
        if (kindFirst)
            QVERIFY(user::click(w, QString::fromLatin1(options[kindFirst])));
        QWidget* c = w->findChild<QWidget*>(control);
        QVERIFY(c);
        if (qobject_cast<QAbstractButton*>(c)) {
            QVERIFY(user::click(c));
        } else {
            QVERIFY(user::type(c, QString::number(input.toDouble())));
            QVERIFY(user::press(Qt::Key_Return));
        }
        QCOMPARE(w->chartBox()->chart.value(key), stored);
        // the viewer's page was laid out again with the new setting
        const auto items = w->viewer()->layout().pages.value(0).items;
        QVERIFY(!items.isEmpty());
        QCOMPARE(items.first().chart->chart.value(key), stored);
        const auto chart = tav::buildReportChart(*w->chartBox());
        QCOMPARE(::probe(*chart, probe), drawn);
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
    }

    // The template's settings show at opening without their handlers writing to the chart box;
    // the Y-axis buttons step by a tenth of the template's maximum.
    void openingShowsTemplate()
    {
        ReportHelper::SetReportFolder(templateWith({{"kind", "6"}, {"legend", "0"}, {"backStyle", "2"},
                                                    {"lineWeight", "4"}, {"yAxisMax", "500"}}));
        const auto report = salesReport();
        FrmReportChart* w = open(*report);
        tav::Report shipped;
        QVERIFY(shipped.loadFromFile(ReportHelper::ReportFolder() + "chart.grf").ok);
        auto expected = shipped.boxByName("chartbar")->chart;
        expected.insert("title", S("销售日报"));
        QCOMPARE(w->chartBox()->chart, expected);
        QVERIFY(w->findChild<QRadioButton*>("Optionsanlielianxian")->isChecked());
        QVERIFY(!w->findChild<QCheckBox*>("Checktulivisible")->isChecked());
        QVERIFY(!w->findChild<QCheckBox*>("Checkbackcolorsliver")->isChecked());
        QVERIFY(w->findChild<QCheckBox*>("CheckCoordLineVisible")->isChecked());
        QCOMPARE(w->findChild<QSpinBox*>("numLineWeight")->value(), 4);
        QCOMPARE(w->initialYMax(), 500);
        QVERIFY(user::click(w, QStringLiteral("cmdybigger")));
        QCOMPARE(w->chartBox()->chart.value("yAxisMax"), QStringLiteral("550"));
        QVERIFY(user::click(w, QStringLiteral("cmdysmaller")));
        QVERIFY(user::click(w, QStringLiteral("cmdysmaller")));
        QCOMPARE(w->chartBox()->chart.value("yAxisMax"), QStringLiteral("450"));
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
    }

    // The Y-axis buttons step by a tenth of the template's maximum, rounded half to even; a
    // maximum of 0 leaves them without effect, one beyond 32 bits is refused at opening.
    void initialYMax_data()
    {
        QTest::addColumn<QString>("yAxisMax");
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("boxes");
        QTest::newRow("none") << "0" << 0 << 0;
        QTest::newRow("half rounds down to even") << "500.5" << 500 << 0;
        QTest::newRow("half rounds up to even") << "501.5" << 502 << 0;
        QTest::newRow("beyond 16 bits") << "40000" << 40000 << 0;
        QTest::newRow("beyond 32 bits") << "5000000000" << 0 << 1;
    }
    void initialYMax()
    {
        QFETCH(QString, yAxisMax);
        QFETCH(int, initial);
        QFETCH(int, boxes);
        ReportHelper::SetReportFolder(templateWith({{"yAxisMax", yAxisMax}}));
        const auto report = salesReport();
        FrmReportChart* w = open(*report);
        QCOMPARE(w->initialYMax(), initial);
        QCOMPARE(int(rec->shown.size()), boxes);
        auto* box = w->findChild<QDoubleSpinBox*>("numYAxismax");
        const double before = box->value();
        QVERIFY(user::click(w, QStringLiteral("cmdybigger")));
        QCOMPARE(box->value(), before + initial / 10);
    }

    void barWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("after");
        QTest::newRow("99 wider") << 99 << "cmdBarWidthPercentbigger" << "100";
        QTest::newRow("100 wider") << 100 << "cmdBarWidthPercentbigger" << "100";
        QTest::newRow("60 wider") << 60 << "cmdBarWidthPercentbigger" << "62";
        QTest::newRow("3 narrower") << 3 << "cmdBarWidthPercentsmaller" << "1";
        QTest::newRow("2 narrower") << 2 << "cmdBarWidthPercentsmaller" << "2";
        QTest::newRow("1 narrower") << 1 << "cmdBarWidthPercentsmaller" << "2";
    }
    void barWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, button);
        QFETCH(QString, after);
        ReportHelper::SetReportFolder(templateWith({{"barWidthPercent", QString::number(width)}}));
        const auto report = salesReport();
        FrmReportChart* w = open(*report);
        QVERIFY(user::click(w, button));
        QCOMPARE(w->chartBox()->chart.value("barWidthPercent"), after);
        QCOMPARE(w->viewer()->layout().pages.value(0).items.value(0).chart->chart.value("barWidthPercent"), after);
    }

    // The chart goes through the kit: the laid-out page holds the chart box with its series and
    // labels, the page draws, and the PDF is written with it.
    void rendersThroughKit()
    {
        const auto report = salesReport();
        FrmReportChart* w = open(*report);
        tav::Report& chartReport = w->chartReport();
        const tav::ReportLayout layout = tav::layoutReport(chartReport);
        QCOMPARE(layout.pageCount(), 1);
        QCOMPARE(layout.pages[0].items.size(), 1);
        const tav::PlacedItem& item = layout.pages[0].items[0];
        QCOMPARE(item.kind, tav::PlacedItem::Kind::Chart);
        QVERIFY(item.chart);
        QCOMPARE(item.chart->chartData.groupLabels, (QStringList{S("一店"), S("二店")}));
        QCOMPARE(item.chart->chartData.series.size(), 2);
        QCOMPARE(item.chart->chartData.series[0].label, S("金额"));
        QCOMPARE(item.chart->chartData.series[0].values, (QVector<double>{15, 20}));

        QImage page(600, 420, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            tav::paintReportPage(painter, layout.pages[0]);
        }
        QVERIFY(nonWhitePixels(page) > 1000);

        const QString pdf = work.filePath("chart.pdf");
        // the page is written as it stands: the run's values come with the initialize event
        QVERIFY(tav::writeReportPdf(chartReport, pdf).ok);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(bytes.size() > 5000);
        QCOMPARE(w->chartBox()->chartData.groupLabels.size(), 2);
    }

    // Two windows on two reports of the same model keep their own tables and sums.
    void twoWindows()
    {
        const auto first = salesReport();
        const auto second = makeReport(kFields, {{S("三店"), S("手镯"), 99, 1, true, S("z"), 0}});
        FrmReportChart* a = open(*first);
        FrmReportChart* b = open(*second);
        QVERIFY(a->chartTableName() != b->chartTableName());
        QVERIFY(user::click(a, QStringLiteral("cmdrefresh")));
        QVERIFY(user::click(b, QStringLiteral("cmdrefresh")));
        QCOMPARE(groupsText(*a->chartBox()), S("一店=15/4;二店=20/2"));
        QCOMPARE(groupsText(*b->chartBox()), S("三店=99/1"));
    }

    // A missing template or no X candidate: a critical box titled with the company name.
    void failures_data()
    {
        QTest::addColumn<bool>("missingTemplate");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing template") << true << "";
        QTest::newRow("no X candidate") << false << S("没有可作为X轴的字段。");
    }
    void failures()
    {
        QFETCH(bool, missingTemplate);
        QFETCH(QString, message);
        std::unique_ptr<tav::Report> report;
        if (missingTemplate) {
            ReportHelper::SetReportFolder(work.filePath("nowhere"));
            report = salesReport();
        } else {
            report = makeReport({{"cz_amt", tav::ReportFieldType::Float, true}, {"cz_flag", tav::ReportFieldType::Boolean, true}},
                                {{1, true}});
        }
        FrmReportChart* w = open(*report);
        QCOMPARE(int(rec->shown.size()), 1);
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        QCOMPARE(rec->shown[0].request.title, S("金钻珠宝"));
        if (!message.isEmpty())
            QCOMPARE(rec->shown[0].request.text, message);
        // the window stays usable: controls do nothing harmful, a refresh stays quiet
        QVERIFY(user::click(w, QStringLiteral("cmdrefresh")));
        QCOMPARE(int(rec->shown.size()), 1);
    }

    // 账户流水 through the report window as its user works it, with the head office's cash (64.50)
    // beside the shop's (1,002.00): a chart of the layout built in code is refused with what to do, and
    // the report stays as he arranged it; grouped by account type, the 现金 subtotal of the preview, of
    // the PDF it writes and of the workbook reads the two cash accounts' last balances added up,
    // 1,066.50, and the total row on screen, on paper and in the workbook all accounts' together;
    // saved as a template, its chart by account type reads each type's flows added up and the balance
    // its accounts are left with.
    void accountFlowThroughTheReportWindow()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "select fn_faccount_post('0101', 'D010101', '', 64.50, jsonb_build_object('model', 'OpeningBalance', "
            "'bill_no', 'QC116', 'bill_date', current_date - 2, 'empl_no', 'ADMIN'))"), &err), qPrintable(err));
        QVERIFY(!testdb::login(QStringLiteral("E0010"), testdb::env().demoPassword).isEmpty());
        SetOperatorNo(QStringLiteral("E0010"));
        QTemporaryDir folder;
        QVERIFY(QFile::copy(shippedTemplates() + QStringLiteral("/chart.grf"), folder.filePath(QStringLiteral("chart.grf"))));
        ReportHelper::SetReportFolder(folder.path() + u'/');
        auto* w = qobject_cast<frmQuery*>(FormRegistry::instance().Create(QStringLiteral("frmQuery")));
        QVERIFY(w);
        w->resize(1400, 700);
        w->ShowForm(QStringLiteral("R08"), S("账户流水"), QStringLiteral("rpt_FAccountFlow"));
        w->show();
        // the month behind: the demo shop's flows are of the last days
        QVERIFY(user::type(w->conditionPanel()->FindConditionControl(QStringLiteral("begin_date")),
                           QDate::currentDate().addDays(-30).toString(QStringLiteral("yyyy/MM/dd"))));
        QVERIFY(user::click(w, QStringLiteral("cmdQuery")));
        QVERIFY2(w->resultRS() && w->resultRS()->count() > 0, qPrintable(rec->texts().join(u'|')));

        // what the ledger holds: the cash accounts' balances and all accounts' together
        const QString balances = QStringLiteral(
            "select to_char(sum(f.amount * f.sign), 'FM999,999,990.00') from tbFAccountFlow f "
            "join tbFAccount a on a.faccount_no = f.faccount_no ");
        QCOMPARE(testdb::superValue(db, balances + QStringLiteral("where a.faccount_type_no = '01'")).toString(),
                 QStringLiteral("1,066.50"));
        const QString all = testdb::superValue(db, balances).toString();
        // on screen the total row: the flows added up and every account's balance
        tav::ReportDisplayViewer* viewer = w->findChild<tav::ReportDisplayViewer*>(QStringLiteral("GRDisplayViewer1"));
        QVERIFY(viewer->totalRowShown());
        QCOMPARE(viewer->totalText(QStringLiteral("balance")), all);

        // the report's commands, behind its "功能" when they are folded away
        const auto command = [w](const char* name) {
            if (!w->findChild<QWidget*>(QString::fromLatin1(name))->isVisible()
                && !w->findChild<QWidget*>(QStringLiteral("frameCommand"))->isVisible())
                QVERIFY(user::click(w, QStringLiteral("PushButton6")));
            QVERIFY2(user::command(w, QString::fromLatin1(name)), name);
        };
        // through the column settings: the customer hidden, grouped by account type with its subtotals
        command("PushButton1");
        ColumnSettingsPanel* panel = w->settingsPanel();
        QAbstractItemModel* rows = panel->grid()->model();
        const auto rowOf = [rows](const char* key) {
            for (int r = 0; r < rows->rowCount(); ++r)
                if (rows->index(r, ColumnSetting::Key).data().toString() == QLatin1String(key))
                    return r;
            return -1;
        };
        QVERIFY(rowOf("cust_name") >= 0 && rowOf("faccount_type_name") >= 0 && rowOf("balance") >= 0);
        // the amounts and the balance come ticked for a total, as the report totals them
        QCOMPARE(rows->index(rowOf("balance"), ColumnSetting::Sum).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(user::clickItem(panel->grid(), rows->index(rowOf("cust_name"), ColumnSetting::Visible)));
        QVERIFY(user::clickItem(panel->grid(), rows->index(rowOf("faccount_type_name"), ColumnSetting::Group)));
        rec->clear();
        QVERIFY(user::click(panel, QStringLiteral("cmdref")));
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(!w->reportObject()->columnByName(QStringLiteral("cust_name"))->visible);
        QCOMPARE(w->reportObject()->design().detail.groups.size(), 1);

        // the preview's page and the PDF it writes: the 现金 subtotal under 余额, and the total
        const QString pdf = folder.filePath(QStringLiteral("R08.pdf"));
        QStringList cashLine;
        rec->dialogActions.push_back([&cashLine](QDialog& preview) {
            auto* pv = preview.findChild<tav::ReportPrintViewer*>(QStringLiteral("GRPrintViewer"));
            QVERIFY(pv && pv->report());
            // the texts standing under the title 余额
            for (const tav::ReportPage& page : tav::layoutReport(*pv->report()).pages) {
                QRectF title;
                for (const tav::PlacedItem& item : page.items)
                    if (item.role == tav::PlacedItem::Role::ColumnTitle && item.source == u"balance")
                        title = item.rect;
                for (const tav::PlacedItem& item : page.items)
                    if (item.kind == tav::PlacedItem::Kind::Text && item.rect.top() > title.bottom()
                        && std::abs(item.rect.center().x() - title.center().x()) < title.width() / 2)
                        cashLine << item.text;
            }
            QVERIFY(user::click(&preview, QStringLiteral("cmdExportPdf")));
        });
        rec->dialogActions.push_back(user::chooseFile(pdf));
        command("PushButton4");
        QVERIFY2(cashLine.contains(S("1,066.50")) && cashLine.contains(all), qPrintable(cashLine.join(u'|')));
        const QString paper = printhands::pdfText(pdf);
        QVERIFY2(paper.contains(QRegularExpression(S("现金[^\n]*1,066\\.50"))), qPrintable(paper));
        QVERIFY2(paper.contains(all), qPrintable(paper));

        // the workbook: the 现金 subtotal row and the total row hold the same under 余额
        const QString book = folder.filePath(QStringLiteral("R08.xlsx"));
        rec->dialogActions.push_back([](QDialog& d) {
            QVERIFY(user::click(&d, "chkOpenFile")); // no spreadsheet program here
            QVERIFY(user::click(&d, "cmdOK"));
        });
        rec->dialogActions.push_back(user::chooseFile(book));
        command("PushButton10");
        const tav::WorkbookReadResult back = tav::readWorkbook(book);
        QVERIFY2(back.ok, qPrintable(back.error));
        const tav::WorkbookSheet& sheet = back.workbook.sheets.first();
        QCOMPARE(sheet.name, S("账户流水"));
        int balanceColumn = -1;
        for (int c = 0; c < sheet.columnCount(); ++c)
            if (sheet.cell(0, c).text() == S("余额"))
                balanceColumn = c;
        QVERIFY(balanceColumn >= 0);
        // a subtotal row says 小计, its account type standing under its column as on screen and paper
        QStringList subtotals;
        for (int r = 1; r < sheet.rowCount(); ++r) {
            QStringList texts;
            bool subtotal = false;
            for (int c = 0; c < sheet.columnCount(); ++c) {
                const QString t = sheet.cell(r, c).text();
                if (t == S("小计"))
                    subtotal = true;
                else if (!sheet.cell(r, c).isNumber() && !t.isEmpty())
                    texts << t;
            }
            if (subtotal)
                subtotals << texts.join(u' ') + u'=' + QString::number(sheet.cell(r, balanceColumn).number(), 'f', 2);
        }
        QVERIFY2(subtotals.contains(S("现金=1066.50")), qPrintable(subtotals.join(u'|')));
        QCOMPARE(QString::number(sheet.cell(sheet.rowCount() - 1, balanceColumn).number(), 'f', 2), QString(all).remove(u','));
        rec->clear();

        const tav::RecordSetPtr before = w->resultRS();
        command("cmdChartMode");
        QCOMPARE(int(rec->shown.size()), 1);
        QVERIFY(rec->texts().first().startsWith(S("默认格式不可使用图表模式")));
        QVERIFY(rec->texts().first().contains(S("另存模版")));
        QCOMPARE(w->resultRS(), before); // not run again
        QVERIFY(!w->reportObject()->columnByName(QStringLiteral("cust_name"))->visible);
        for (QWidget* t : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<FrmReportChart*>(t));
        rec->clear();

        // saved as a template, the chart opens on it
        command("PushButton3");
        QVERIFY(user::type(w, QStringLiteral("txt_saveas"), S("流水图")));
        QVERIFY(user::click(w, QStringLiteral("cmd_saveas_true")));
        QCOMPARE(rec->texts(), QStringList{S("保存成功！")});
        rec->clear();
        command("cmdChartMode");
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
        FrmReportChart* chart = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<FrmReportChart*>(t))
                chart = c;
        QVERIFY(chart);
        // each field once, by its caption; the axis by the account type's name, not its code
        const QStringList xs = comboTexts(chart->xField());
        QCOMPARE(QSet<QString>(xs.begin(), xs.end()).size(), xs.size());
        QVERIFY(xs.contains(S("账户类型")));
        QVERIFY(user::pick(chart->xField(), S("账户类型")));
        QCOMPARE(chart->xField()->currentData().toString(), QStringLiteral("faccount_type_name"));
        QCOMPARE(yRows(chart->yList(), 2), (QStringList{S("收入"), S("支出"), S("发生额"), S("余额")}));
        QVERIFY(user::click(chart, QStringLiteral("cmdrefresh")));

        // what the ledger says per account type: the flows' sums, and its accounts' balances together
        const tav::ReportChartData& data = chart->chartBox()->chartData;
        QCOMPARE(data.series.size(), 4);
        QCOMPARE(data.series[3].label, S("余额"));
        QVERIFY(data.groupLabels.contains(S("现金")));
        QCOMPARE(data.series[3].values.value(int(data.groupLabels.indexOf(S("现金")))), 1066.5);
        for (int g = 0; g < data.groupLabels.size(); ++g) {
            const QVariantList type{data.groupLabels[g]};
            const QString flows = QStringLiteral(
                "from tbFAccountFlow f join tbFAccount a on a.faccount_no = f.faccount_no "
                "join tbKind_dtl k on k.type_no = 'fAccount_type' and k.kind_no = a.faccount_type_no where k.kind_name = $1");
            const double in = testdb::superValue(db, QStringLiteral("select sum(greatest(f.amount * f.sign, 0))::float8 ") + flows, type).toDouble();
            const double balance = testdb::superValue(db, QStringLiteral("select sum(f.amount * f.sign)::float8 ") + flows, type).toDouble();
            QCOMPARE(data.series[0].values.value(g), in);
            QCOMPARE(data.series[3].values.value(g), balance);
        }
        delete w;
    }

    // The report window opens a new chart window on the report it shows at every press of its chart
    // button (which runs the query again first).
    void chartButton()
    {
        auto* query = qobject_cast<frmQuery*>(FormRegistry::instance().Create(QStringLiteral("frmQuery")));
        QVERIFY(query);
        query->setWindowTitle(S("销售日报"));
        auto* viewer = query->findChild<tav::ReportDisplayViewer*>("GRDisplayViewer1");
        const auto report = salesReport();
        viewer->setReport(report.get());
        QVERIFY(query->findChild<QPushButton*>("cmdChartMode"));
        query->OpenChart();
        query->OpenChart();
        QList<FrmReportChart*> charts;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<FrmReportChart*>(w))
                charts << c;
        QCOMPARE(charts.size(), 2);
        QCOMPARE(charts[0]->chartBox()->chartData.groupLabels, (QStringList{S("一店"), S("二店")}));
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
    }
};

QTEST_MAIN(TestReportChart)
#include "tst_reportchart.moc"

// The workbook template component on a shop-sized exchange file: a template filled with 10,000
// detail records, and the filled workbook's 10,000 rows read back by the same template.
// Reads "exportSeconds" and "importSeconds"; the targets are 3 s and 2 s.

#include "ComponentRegistry.h"
#include "MessageSeam.h"
#include "Workbook.h"
#include "ldexcel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

// Runs one round trip: register and create the component, write a small template, fill it from two
// record sets, then import the filled file through the same template. Every file lives in a
// temporary directory that goes away with the program.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // An argument that is not a number gives 0 records, which is what toInt() returns on failure.
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    // Set before registration, so that the entry and the create call below both run with the
    // components file in the temporary directory.
    qputenv("TAVARO_COMPONENTS", dir.filePath(QStringLiteral("components.conf")).toUtf8());
    QString error;
    if (!tav::components::runRegistrationEntry(QStringLiteral(SHEETPORT_LIBRARY), QStringLiteral("tavaro_sheetport_register"),
                                               &error)) {
        std::fprintf(stderr, "register: %s\n", qPrintable(error));
        return 1;
    }
    auto excel = tav::components::create<sheetport::ldexcel>(QStringLiteral("Sheetport.ldExcel"), &error);
    if (!excel) {
        std::fprintf(stderr, "create: %s\n", qPrintable(error));
        return 1;
    }
    tav::ScopedRecordingDialogs boxes;

    // A supplier order: a header, the detail row with six fields and the repeat marker, a total.
    tav::Workbook book;
    tav::WorkbookSheet sheet;
    sheet.name = QStringLiteral("订单");
    // An empty string becomes an empty cell instead of being skipped, which keeps later cells in
    // their columns: %BILL_NO stays in the third.
    auto texts = [](const QStringList& list) {
        tav::WorkbookRow row;
        for (const QString& t : list)
            row << (t.isEmpty() ? tav::WorkbookCell() : tav::WorkbookCell::fromText(t));
        return row;
    };
    // The names after the percent sign are the field names of the record sets below: BILL_NO and
    // TOTAL in main, the six with a leading 1 in detail.
    sheet.rows << texts({QStringLiteral("供货单"), QString(), QStringLiteral("%BILL_NO")})
               << texts({QStringLiteral("1%SER_NO"), QStringLiteral("1%STYLE_NO"), QStringLiteral("1%GOODS_NAME"),
                         QStringLiteral("1%WEIGHT"), QStringLiteral("1%QTY"), QStringLiteral("1%PRICE"),
                         QStringLiteral("1%%C")})
               << texts({QStringLiteral("%%R")}) << texts({QStringLiteral("合计"), QString(), QStringLiteral("%TOTAL")});
    book.sheets << sheet;
    const QString tmpl = dir.filePath(QStringLiteral("order.xlsx"));
    if (!tav::writeWorkbook(book, tmpl).ok)
        return 1;

    auto main = tav::RecordSet::create({{QStringLiteral("BILL_NO")}, {QStringLiteral("TOTAL"), tav::FieldType::Double}});
    main->addRow({QStringLiteral("GS20261214001"), 123456.78});
    auto detail = tav::RecordSet::create({{QStringLiteral("SER_NO")},
                                          {QStringLiteral("STYLE_NO")},
                                          {QStringLiteral("GOODS_NAME")},
                                          {QStringLiteral("WEIGHT"), tav::FieldType::Double},
                                          {QStringLiteral("QTY"), tav::FieldType::Integer},
                                          {QStringLiteral("PRICE"), tav::FieldType::Double}});
    // Record 1234 is SN00001234, K234, 足金手镯13, weight 7.25, quantity 1, price 5814.5.
    for (int i = 0; i < records; ++i)
        detail->addRow({QStringLiteral("SN%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("K%1").arg(i % 500),
                        QStringLiteral("足金手镯%1").arg(i % 37), 3.25 + i % 10, 1, 4580.5 + i});

    const QString filled = dir.filePath(QStringLiteral("filled.xlsx"));
    QElapsedTimer t;
    t.start();
    const bool exported = excel->ExportToFile(tmpl, filled, main, detail);
    // Read straight after the call, so only the export is timed; the import gets a restarted
    // clock.
    const double exportSeconds = t.nsecsElapsed() / 1e9;

    tav::RecordSetPtr mainRs, detailRs;
    t.restart();
    const bool imported = excel->ImportFile(tmpl, filled, &mainRs, &detailRs);
    const double importSeconds = t.nsecsElapsed() / 1e9;
    // The order matters: detailRs is used only once both calls have succeeded. An equal count
    // shows that no detail row was lost or added on the way through the workbook.
    if (!exported || !imported || detailRs->count() != records) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(boxes->texts().join(u'\n')));
        return 1;
    }
    std::printf("export of %d detail records: exportSeconds %.3f (target < 3)\n", records, exportSeconds);
    std::printf("import of %d rows: importSeconds %.3f (target < 2)\n", records, importSeconds);
    return 0;
}

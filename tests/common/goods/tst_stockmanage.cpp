// The stock management code as every window reads it: the bit tests and whole values of each
// code, and what an empty, malformed or scaled cell value gives.
#include "Decimal.h"
#include "StockManage.h"

#include <QTest>

class TestStockManage : public QObject
{
    Q_OBJECT

private slots:
    // By weight follows the lowest bit (1, 3, 5) and single the bit of value 4 (4, 5), so 5 is
    // both. The other columns go by whole values: 4 is not by quantity although its lowest bit is
    // clear, as in 0 and 2.
    void rulesPerCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("byWeight");
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("byQty");
        QTest::addColumn<bool>("metal");
        QTest::addColumn<bool>("returnQtyAndWgt");
        QTest::addColumn<bool>("factoryReturn");
        //                               weight single qty    metal  ret2   factory
        QTest::newRow("0 by count") << "0" << false << false << true << false << false << true;
        QTest::newRow("1 by weight") << "1" << true << false << false << false << false << false;
        QTest::newRow("2 count and weight") << "2" << false << false << true << false << true << true;
        QTest::newRow("3 metal") << "3" << true << false << false << true << false << true;
        QTest::newRow("4 single") << "4" << false << true << false << false << false << false;
        QTest::newRow("5 single by weight") << "5" << true << true << false << false << false << false;
        QTest::newRow("blanks around") << " 4 " << false << true << false << false << false << false;
        // Zero decimals do not spoil the code, so this row equals that of 3.
        QTest::newRow("numeric cell scale") << "3.0000" << true << false << false << true << false << true;
        // An empty cell must not turn into 0, which would make byQty and factoryReturn true.
        QTest::newRow("empty") << "" << false << false << false << false << false << false;
        QTest::newRow("blank") << "  " << false << false << false << false << false << false;
        QTest::newRow("letters") << "单品" << false << false << false << false << false << false;
        // Cutting this to 4 would make single true; a code with a real fraction is no code.
        QTest::newRow("fraction") << "4.5" << false << false << false << false << false << false;
    }

    void rulesPerCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, byWeight);
        QFETCH(bool, single);
        QFETCH(bool, byQty);
        QFETCH(bool, metal);
        QFETCH(bool, returnQtyAndWgt);
        QFETCH(bool, factoryReturn);
        QCOMPARE(StockManage::ByWeight(code), byWeight);
        QCOMPARE(StockManage::SinglePiece(code), single);
        QCOMPARE(StockManage::ByQuantity(code), byQty);
        QCOMPARE(StockManage::IsMetalMaterial(code), metal);
        QCOMPARE(StockManage::ReturnTakesQtyAndWeight(code), returnQtyAndWgt);
        QCOMPARE(StockManage::FactoryReturnAccepts(code), factoryReturn);
    }

    // Values as record sets and grid cells hold them.
    void codeOfValues()
    {
        QCOMPARE(StockManage::Code(QVariant(5)), std::optional<int>(5));
        QCOMPARE(StockManage::Code(QVariant(QStringLiteral("2"))), std::optional<int>(2));
        QCOMPARE(StockManage::Code(tav::Decimal::parse("4.0000")->toVariant()), std::optional<int>(4));
        QCOMPARE(StockManage::Code(QVariant()), std::nullopt);
        // A typed null int converts to 0, a valid code, so being null has to be noticed apart from
        // the converted number.
        QCOMPARE(StockManage::Code(QVariant(QMetaType::fromType<int>())), std::nullopt);
    }
};

// No GUI application is needed, as the rules work on plain values.
QTEST_GUILESS_MAIN(TestStockManage)
#include "tst_stockmanage.moc"

// Transfers and their receiving checks on the server, through the client's data layer, as the shop
// managers of the demo chain: 天河店 (E0001) sends, 福田店 (E0007) receives. What a check puts in
// transit and where the pieces can no longer be found, the incoming list, partial and repeated
// check-ins, unchecks and what refuses them, two check-ins of one line at once, and the refusals of
// a save.

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "TestDb.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

using Line = QMap<QString, QString>;

const QString Sender = QStringLiteral("D020101");   // 天河店
const QString Receiver = QStringLiteral("D020201"); // 福田店

} // namespace

class TestTransferServer : public QObject
{
    Q_OBJECT
    QString db;
    QString sendToken, receiveToken;
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;
    int nextPiece = 0;
    QString said, place; // the words and the place of the last refusal

    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

    void as(const QString& empl) { QVERIFY(!testdb::login(empl, testdb::env().demoPassword).isEmpty()); }

    // A single piece of the sender's stock no test used yet.
    QString piece()
    {
        return value("select ser_no from tbGoodsStock where dept_no = $1 and is_single <> 0 and "
                     "in_transit_no = '' "
                     "order by ser_no offset $2 limit 1",
                     {Sender, nextPiece++})
            .toString();
    }

    // The counted batch of the sender that the tests take pieces of.
    QString batch()
    {
        return value("select s.ser_no from tbGoodsStock s join tbGoods g on g.ser_no = s.ser_no "
                     "where s.dept_no = $1 and s.is_single = 0 and s.in_transit_no = '' and "
                     "(g.stock_manage_no & 1) = 0 "
                     "order by s.qty desc, s.ser_no limit 1",
                     {Sender})
            .toString();
    }

    // Runs a bill procedure; its answer, or nullptr with the refusal's key in *key.
    DataSetPtr call(const QString& proc, const QVariantList& params, QString* key = nullptr)
    {
        DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(proc, params);
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        said = ds ? QString() : tav::Err::current().description;
        place = ds ? QString() : tav::Err::current().place;
        return ds;
    }

    // Saves a new transfer of the lines (serial, quantity); its number, or "" with the refusal's key.
    QString saveTransfer(const QList<std::pair<QString, QString>>& lines, QString* key = nullptr,
                         const QString& from = Sender, const QString& to = Receiver)
    {
        QList<Line> rows;
        for (const auto& [ser, qty] : lines)
            rows << Line{{"ser_no", ser}, {"qty", qty}, {"wgt", "0"}};
        const Line header{{"bill_date", "2024-03-05 10:00:00"},
                          {"out_dept_no", from},
                          {"in_dept_no", to},
                          {"remark", "补货"}};
        auto ds = call("sp_GoodsMove_oprt",
                       {"operatemode", "NEW", "keyvalue", "DB", "operator", "", "main", testdb::requestDoc({header}), "grid",
                        testdb::requestDoc(rows)},
                       key);
        auto main = ds ? ds->GetResult("main") : nullptr;
        return main && main->count() ? main->value(0, "bill_no").toString() : QString();
    }

    QString check(const QString& model, const QString& bill, int value)
    {
        QString key;
        call("SP_" + model + "_CHECK", {"operator", "", "keyvalue", bill, "check_value", value}, &key);
        return key;
    }

    // The transfer's lines as the check window loads them.
    tav::RecordSetPtr openLines(const QString& transfer)
    {
        return SharedHelper().ExecuteQueryWithParamArray("sp_GoodsMove_Get", {"bill_no", transfer});
    }

    // Saves a new check-in of the transfer's open lines, marking those whose serial is in `checked`
    // or `unusual`; its number, or "" with the refusal's key.
    QString saveCheckIn(const QString& transfer, const QStringList& checked, const QStringList& unusual = {},
                        QString* key = nullptr, const QString& dept = Receiver)
    {
        auto lines = openLines(transfer);
        QList<Line> rows;
        for (int r = 0; lines && r < lines->count(); ++r) {
            const QString ser = lines->value(r, "ser_no").toString();
            rows << Line{{"ser_no", ser},
                         {"goods_move_seq_no", lines->value(r, "goods_move_seq_no").toString()},
                         {"qty", lines->value(r, "qty").toString()},
                         {"wgt", lines->value(r, "wgt").toString()},
                         {"checked", checked.contains(ser) ? "-1" : "0"},
                         {"check_in_status", unusual.contains(ser) ? "-1" : "0"}};
        }
        const Line header{{"bill_date", "2024-03-06 09:00:00"},
                          {"dept_no", dept},
                          {"store_no", "D02020101"},
                          {"box_no", "D0202010101"},
                          {"goods_move_no", transfer},
                          {"remark", ""}};
        auto ds = call("sp_GoodsCheckIn_oprt",
                       {"operatemode", "NEW", "keyvalue", "YS", "operator", "", "main", testdb::requestDoc({header}), "grid",
                        testdb::requestDoc(rows)},
                       key);
        auto main = ds ? ds->GetResult("main") : nullptr;
        return main && main->count() ? main->value(0, "bill_no").toString() : QString();
    }

    // Where a serial's stock lies: "dept/store/box/transit qty" per row.
    QString stock(const QString& ser)
    {
        return value("select string_agg(format('%s/%s/%s/%s %s', dept_no, store_no, box_no, in_transit_no, "
                     "qty::numeric(18,0)), '; ' order by dept_no, in_transit_no, box_no) "
                     "from tbGoodsStock where ser_no = $1",
                     {ser})
            .toString();
    }

    // The incoming list of the receiving shop: "bill moved checked-in" per transfer.
    QStringList incoming(const QString& dept = Receiver)
    {
        auto rs = SharedHelper().ExecuteQueryWithParamArray("sp_GoodsMove_query",
                                                            {"dept_no", dept, "out_dept_no", ""});
        QStringList out;
        for (int r = 0; rs && r < rs->count(); ++r)
            out << QStringLiteral("%1 %2 %3")
                       .arg(rs->value(r, "bill_no").toString(),
                            tav::toDecimal(rs->value(r, "move_qty"))->withScale(0).toString(),
                            tav::toDecimal(rs->value(r, "check_in_qty"))->withScale(0).toString());
        return out;
    }

    // The stock a picker of the department finds for the serial.
    int pickable(const QString& ser, const QString& dept)
    {
        auto rs =
            SharedHelper().ExecuteQueryWithParamArray("sp_GoodsStock_Get", {"ser_no", ser, "dept_no", dept});
        return rs ? rs->count() : -1;
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(db), 1);
        sendToken = testdb::login("E0001", testdb::env().demoPassword);
        receiveToken = testdb::login("E0007", testdb::env().demoPassword);
        QVERIFY(!sendToken.isEmpty() && !receiveToken.isEmpty());
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase() { boxes.reset(); }

    // The road of one transfer: sent, found by neither shop's picker, in the history and in the
    // receiving shop's incoming list; received in two check-ins; unchecks and what they need.
    void transferTravelsAndArrivesInTwoCheckIns()
    {
        const QString a = piece(), b = piece(), lot = batch();
        const QString lotBefore = stock(lot);
        as("E0001");
        QString key;
        const QString bill = saveTransfer({{a, "1"}, {b, "1"}, {lot, "3"}}, &key);
        QVERIFY2(bill.startsWith("DB"), qPrintable(key + tav::Err::current().description));
        QVERIFY2(stock(a).startsWith(Sender + "/"), qPrintable(stock(a))); // saving posts nothing
        QCOMPARE(check("GoodsMove", bill, 1), QString());

        QCOMPARE(stock(a), QStringLiteral("%1///%2 1").arg(Receiver, bill));
        QVERIFY2(stock(lot).contains(QStringLiteral("%1///%2 3").arg(Receiver, bill)),
                 qPrintable(stock(lot)));
        QCOMPARE(pickable(a, Sender), 0);
        auto flow = SharedHelper().ExecuteQueryWithParamArray("sp_serNo_flow", {"ser_no", a});
        QVERIFY(flow && flow->count() >= 2);
        // the transfer stands in the piece's history (at its own day, the test's transfer dated long ago)
        QStringList bills;
        for (int i = 0; i < flow->count(); ++i)
            bills << flow->value(i, "bill_no").toString();
        QVERIFY2(bills.contains(bill), qPrintable(bills.join(u'|')));

        as("E0007");
        QCOMPARE(pickable(a, Receiver), 0); // in transit: not the receiver's yet
        QVERIFY2(incoming().contains(bill + " 5 0"), qPrintable(incoming().join('|')));
        QCOMPARE(openLines(bill)->count(), 3);

        // first check-in: one piece checked, the batch received as unusual; b stays in transit
        const QString first = saveCheckIn(bill, {a}, {lot}, &key);
        QVERIFY2(!first.isEmpty(), qPrintable(key + tav::Err::current().description));
        QCOMPARE(check("GoodsCheckIn", first, 1), QString());
        QCOMPARE(stock(a), QStringLiteral("%1/D02020101/D0202010101/ 1").arg(Receiver));
        QVERIFY2(stock(lot).contains(QStringLiteral("%1/D02020101/D0202010101/ 3").arg(Receiver)),
                 qPrintable(stock(lot)));
        QCOMPARE(stock(b), QStringLiteral("%1///%2 1").arg(Receiver, bill));
        QCOMPARE(pickable(a, Receiver), 1);
        QVERIFY2(incoming().contains(bill + " 5 4"), qPrintable(incoming().join('|')));
        QCOMPARE(openLines(bill)->count(), 1);

        const QString second = saveCheckIn(bill, {b}, {}, &key);
        QVERIFY2(!second.isEmpty(), qPrintable(key));
        QCOMPARE(check("GoodsCheckIn", second, 1), QString());
        QCOMPARE(stock(b), QStringLiteral("%1/D02020101/D0202010101/ 1").arg(Receiver));
        QVERIFY(!incoming().join('|').contains(bill)); // nothing left in transit
        QCOMPARE(openLines(bill)->count(), 0);

        // the sender cannot take back what was received
        as("E0001");
        QCOMPARE(check("GoodsMove", bill, 0), QStringLiteral("main.bill.referenced"));
        // unchecking the second check-in puts b back in transit and the transfer on the list
        as("E0007");
        QCOMPARE(check("GoodsCheckIn", second, 0), QString());
        QCOMPARE(stock(b), QStringLiteral("%1///%2 1").arg(Receiver, bill));
        QVERIFY(incoming().contains(bill + " 5 4"));
        // once a piece of the first check-in moved on, its uncheck is refused and changes nothing
        testdb::superExec(
            db,
            "select fn_stock_move($1, $2, 'D02020101', 'D0202010101', '', $2, 'D02020102', '', '', "
            "1, 0, '{\"model\": \"GoodsMoveBox\", \"bill_no\": \"YG-T\", \"empl_no\": \"E0007\"}')",
            {a, Receiver});
        QCOMPARE(check("GoodsCheckIn", first, 0), QStringLiteral("main.billCheck.errorStock"));
        QVERIFY2(stock(lot).contains(QStringLiteral("%1/D02020101/D0202010101/ 3").arg(Receiver)),
                 qPrintable(stock(lot)));
        // with no check-in left on it, the transfer's uncheck gives everything back to the sender
        testdb::superExec(
            db, "update tbGoodsStock set store_no = 'D02020101', box_no = 'D0202010101' where ser_no = $1",
            {a});
        testdb::superExec(db, "delete from tbStockFlow where bill_no = 'YG-T'");
        QCOMPARE(check("GoodsCheckIn", first, 0), QString());
        as("E0001");
        QCOMPARE(check("GoodsMove", bill, 0), QString());
        QVERIFY2(stock(a).startsWith(Sender + "/"), qPrintable(stock(a)));
        QCOMPARE(stock(lot), lotBefore);
    }

    void twoCheckInsOfOneLineAtOnce()
    {
        const QString a = piece();
        as("E0001");
        QString key;
        const QString bill = saveTransfer({{a, "1"}}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(check("GoodsMove", bill, 1), QString());
        as("E0007");
        const QString one = saveCheckIn(bill, {a}), two = saveCheckIn(bill, {}, {a});
        QVERIFY(!one.isEmpty() && !two.isEmpty());
        const QString sql =
            QStringLiteral("select * from sp_goodscheckin_check(operator => $1, keyvalue => $2, "
                           "check_value => $3)");
        int ok = 0;
        QStringList refused;
        for (const auto& r : testdb::concurrently(
                 db, {{receiveToken, sql, {QString(), one, 1}}, {receiveToken, sql, {QString(), two, 1}}}))
            if (r.ok)
                ++ok;
            else
                refused << r.error.hint;
        QCOMPARE(ok, 1);
        QCOMPARE(refused, QStringList{QStringLiteral("main.billCheck.errorStock")});
        QCOMPARE(stock(a), QStringLiteral("%1/D02020101/D0202010101/ 1").arg(Receiver));
        QCOMPARE(value("select received_qty::int from tbGoodsMove_dtl where bill_no = $1", {bill}).toInt(),
                 1);
        QCOMPARE(
            value("select count(*) from tbStockFlow where ser_no = $1 and flow_type = 'transfer_in'", {a})
                .toInt(),
            1);
    }

    // One check-in of a line is checked in a transaction its workstation keeps open while a statement
    // runs: another check-in of the same line is refused within about a second in words naming the
    // transfer (not waiting for the first to end), and checks nothing.
    void heldLineAnsweredPromptly()
    {
        const QString a = piece();
        as("E0001");
        QString key;
        const QString bill = saveTransfer({{a, "1"}}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(check("GoodsMove", bill, 1), QString());
        as("E0007");
        const QString one = saveCheckIn(bill, {a}), two = saveCheckIn(bill, {}, {a});
        QVERIFY(!one.isEmpty() && !two.isEmpty());
        auto holder = testdb::clientConnection(db, receiveToken);
        QVERIFY(holder);
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        const auto h = holder->exec(QStringLiteral("select * from sp_goodscheckin_check(operator => '', keyvalue => $1, "
                                                   "check_value => 1)"), {one});
        QVERIFY2(h.ok, qPrintable(h.error.description));
        tav::StatementResult working;
        std::thread busy([&] { working = holder->exec(QStringLiteral("select pg_sleep(4)")); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QElapsedTimer t;
        t.start();
        const QString answer = check("GoodsCheckIn", two, 1);
        const qint64 ms = t.elapsed();
        const QString text = tav::Err::current().description;
        busy.join();
        QVERIFY(working.ok);
        QVERIFY(holder->exec(QStringLiteral("rollback")).ok);
        QCOMPARE(answer, QStringLiteral("goodsCheckIn.goodsMove.busy"));
        QVERIFY2(text.contains(QStringLiteral("调拨单%1正被另一台收银机的单据处理").arg(bill)), qPrintable(text));
        QVERIFY2(ms < 3500, qPrintable(QString::number(ms)));  // answered, not waited out
        QCOMPARE(value("select received_qty::int from tbGoodsMove_dtl where bill_no = $1", {bill}).toInt(), 0);
        QCOMPARE(check("GoodsCheckIn", two, 1), QString());
    }

    void savesRefuse_data()
    {
        QTest::addColumn<QString>("empl");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("key");
        // the words where they name a shop: by its name, the keyboard on its field
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("at");
        QTest::newRow("transfer from a department outside the scope") << "E0007"
                                                                      << "foreign sender"
                                                                      << "main.dept.noRight"
                                                                      << ""
                                                                      << "";
        QTest::newRow("transfer to the sending department") << "E0001"
                                                            << "to itself"
                                                            << "goodsMove.inDept.same"
                                                            << "调入部门天河店不能与调出部门相同！"
                                                            << "field=in_dept_no";
        QTest::newRow("transfer of a piece the sender does not hold") << "E0001"
                                                                      << "foreign piece"
                                                                      << "stock.line.notInShop"
                                                                      << ""
                                                                      << "";
        QTest::newRow("a saved transfer changes its sender") << "E0010"
                                                             << "new sender"
                                                             << "goodsMove.outDept.fixed"
                                                             << "已保存的调拨单不能更改调出部门天河店！"
                                                             << "field=out_dept_no";
        QTest::newRow("check-in for a department outside the scope") << "E0001"
                                                                     << "foreign receiver"
                                                                     << "main.dept.noRight"
                                                                     << ""
                                                                     << "";
        QTest::newRow("check-in of a line of another transfer") << "E0007"
                                                                << "other line"
                                                                << "goodsCheckIn.line.notOnMove"
                                                                << ""
                                                                << "";
    }
    void savesRefuse()
    {
        QFETCH(QString, empl);
        QFETCH(QString, what);
        QFETCH(QString, key);
        QFETCH(QString, words);
        QFETCH(QString, at);
        const auto wordsAsSaid = [&] {
            if (!words.isEmpty()) {
                QCOMPARE(said, words);
                QCOMPARE(place, at);
            }
        };
        const int bills =
            value("select (select count(*) from tbGoodsMove) + (select count(*) from tbGoodsCheckIn)")
                .toInt();
        as(empl);
        QString refused;
        if (what == u"foreign sender") {
            saveTransfer({{piece(), "1"}}, &refused);
        } else if (what == u"to itself") {
            saveTransfer({{piece(), "1"}}, &refused, Sender, Sender);
        } else if (what == u"foreign piece") {
            const QString elsewhere =
                value("select ser_no from tbGoodsStock where dept_no = 'D020102' and is_single <> 0 "
                      "order by ser_no limit 1")
                    .toString();
            saveTransfer({{elsewhere, "1"}}, &refused);
        } else if (what == u"new sender") {
            const QString bill = saveTransfer({{piece(), "1"}}, &refused);
            QVERIFY2(!bill.isEmpty(), qPrintable(refused));
            const Line header{{"out_dept_no", "D020102"}, {"in_dept_no", Receiver}};
            call("sp_GoodsMove_oprt",
                 {"operatemode", "UPDATE", "keyvalue", bill, "operator", "", "main", testdb::requestDoc({header})},
                 &refused);
            wordsAsSaid();
            QCOMPARE(value("select out_dept_no from tbGoodsMove where bill_no = $1", {bill}).toString(),
                     Sender);
            QCOMPARE(refused, key);
            return;
        } else {
            // the demo's transfer in transit to 福田店
            auto lines = openLines("DB00000001");
            QVERIFY(lines);
            Line line{{"ser_no", lines->count() ? lines->value(0, "ser_no").toString() : QString()},
                      {"goods_move_seq_no", what == u"other line" ? "2" : "1"},
                      {"qty", "1"},
                      {"checked", "-1"}};
            const Line header{{"dept_no", Receiver}, {"store_no", "D02020101"}, {"box_no", "D0202010101"},
                              {"goods_move_no", "DB00000001"}};
            if (what == u"foreign receiver")
                QCOMPARE(lines->count(), 0); // nor does the sender see the receiver's lines
            call("sp_GoodsCheckIn_oprt",
                 {"operatemode", "NEW", "keyvalue", "YS", "operator", "", "main", testdb::requestDoc({header}), "grid",
                  testdb::requestDoc({line})},
                 &refused);
        }
        QCOMPARE(refused, key);
        wordsAsSaid();
        QCOMPARE(value("select (select count(*) from tbGoodsMove) + (select count(*) from tbGoodsCheckIn)")
                     .toInt(),
                 bills);
    }

    // The incoming list and the lines of a transfer belong to the receiving shop's scope.
    void receivingSideReadsOnlyItsOwnDepartment()
    {
        as("E0001");
        QCOMPARE(incoming(Receiver), QStringList());
        as("E0007");
        QVERIFY2(incoming(Receiver).join('|').contains("DB00000001 5 0"), qPrintable(incoming().join('|')));
        QCOMPARE(openLines("DB00000001")->count(), 4);
    }
};

QTEST_MAIN(TestTransferServer)
#include "tst_transfer_server.moc"

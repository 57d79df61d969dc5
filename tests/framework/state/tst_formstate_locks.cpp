// Bill edit locks between two employees, through the shared form services as the bill
// controller calls them.
#include "FormHelper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"

#include <QTest>

class TestFormStateLocks : public QObject
{
    Q_OBJECT
    QString db;

    void as(const QString& empl)
    {
        const QString password = empl == u"ADMIN" ? testdb::env().adminPassword : testdb::env().demoPassword;
        QVERIFY(!testdb::login(empl, password).isEmpty());
        SetOperatorNo(empl);
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbGoodsIn (bill_no, dept_no) values "
                                                     "('RK0001', 'D010101'), ('RK0002', 'D010101'), ('RK0003', 'D010101')"))
                    .ok);
        QCOMPARE(testdb::connectShared(db), 1);
    }

    void holderNamedAndOnlyTheHolderReleases()
    {
        // two head-office users who may both edit receipts
        FormHelper& fh = SharedFormHelper();
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        QVERIFY(!fh.DistributedLimit(QStringLiteral("GoodsIn"), QStringLiteral("RK0001"), 0));
        QVERIFY(!fh.DistributedLimit(QStringLiteral("GoodsIn"), QStringLiteral("RK0001"), 0)); // own lock renews
        QVERIFY(rec->shown.empty());

        as(QStringLiteral("ADMIN"));
        QVERIFY(fh.DistributedLimit(QStringLiteral("GoodsIn"), QStringLiteral("rk0001"), 0));
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->texts().value(0), QStringLiteral("此单正被梁文杰编辑修改，您不能进行操作!"));
        fh.DistributedDelete(QStringLiteral("GoodsIn"), QStringLiteral("RK0001")); // not his: stays
        QVERIFY(fh.DistributedLimit(QStringLiteral("GoodsIn"), QStringLiteral("RK0001"), 0));
        // a bill nobody holds, and giving back a lock nobody took, say nothing
        QVERIFY(!fh.DistributedLimit(QStringLiteral("GoodsIn"), QStringLiteral("RK0002"), 0));
        fh.DistributedDelete(QStringLiteral("GoodsIn"), QStringLiteral("RK0009"));
        QCOMPARE(rec->shown.size(), 2);

        as(QStringLiteral("E0010"));
        fh.DistributedDelete(QStringLiteral("GoodsIn"), QStringLiteral("RK0001"));
        as(QStringLiteral("ADMIN"));
        QVERIFY(!fh.DistributedLimit(QStringLiteral("GoodsIn"), QStringLiteral("RK0001"), 0));
        QCOMPARE(rec->shown.size(), 2);
    }

    void lockWithoutTheRightIsRefused()
    {
        // a store manager without receiving rights holds no receipt: the server's refusal is pending
        as(QStringLiteral("E0001"));
        tav::ScopedRecordingDialogs rec;
        QVERIFY(SharedFormHelper().DistributedLimit(QStringLiteral("GoodsIn"), QStringLiteral("RK0003"), 0));
        QVERIFY(tav::Err::pending());
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.operate.noRight"));
        tav::Err::clear();
        QCOMPARE(testdb::superValue(db, QStringLiteral("select count(*) from tbDistributed where bill_no = 'RK0003'")).toInt(), 0);
    }

    void unreadableAnswerCountsAsHeld()
    {
        as(QStringLiteral("E0001"));
        SetOperatorNo(QStringLiteral("E0002")); // the server refuses an operator that is not the session's
        QVERIFY(SharedFormHelper().DistributedLimit(QStringLiteral("GoodsIn"), QStringLiteral("RK0003"), 0));
        QVERIFY(tav::Err::pending());
    }

    void rightsRowOfTheUser()
    {
        as(QStringLiteral("E0001"));
        auto rs = SharedFormHelper().GetButtonRight(QStringLiteral("frmNoSuchWindow"));
        QVERIFY(rs);
        QCOMPARE(rs->count(), 0);
    }
};

QTEST_MAIN(TestFormStateLocks)
#include "tst_formstate_locks.moc"

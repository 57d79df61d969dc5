// Member cards and the member picker: the picker's department scope and literal matching on the
// server, the card's saves (number, department scope, rights, a points list that cannot change
// balances, approval, delete), a sale refusing a card that is not approved or not valid, and the two
// windows driven through their controls: the picker handing members to the window that opened it last
// (a retail sale among them) and skipping one closed meanwhile, and the card's presets on New.

#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MembersRegistration.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "GoodsSaleRegistration.h"
#include "TestDb.h"
#include "SmsProtocol.h"
#include "frmQueryVIP.h"
#include "frmSendMsg.h"
#include "UserInput.h"
#include "frmVIP.h"
#include "frmVipAjustPoint.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QPointer>
#include <QTest>

namespace {

// Shop D010102 and a shop of another group, D020101. CA and CB are clerks of those shops (own
// department only), MG a manager of the whole chain, CN a clerk who may not add cards. Members of
// both shops, two not approved (V4, V5), one expired, one not yet valid; V1 holds points; V4 has a
// blank mobile number. MN may not change the SMS account.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no) values
  ('D02', '加盟', 'Root1', 2), ('D0201', '加盟一区', 'D02', 1);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D010102', '一号店', 'D0101', 'D01', 2), ('D020101', '加盟店', 'D0201', 'D02', 3);
insert into tbRole (role_no, role_name) values ('MC', '店员'), ('MN', '只读店员'), ('MM', '经理');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_check,
                         allow_uncheck)
select r, m, case r when 'MM' then 1 else 4 end, -1, case r when 'MN' then 0 else -1 end, -1, -1, -1, -1
  from unnest(array['MC', 'MN', 'MM']) r, unnest(array['frmVip', 'sysShared', 'frmGoodsSale', 'frmSendMsg']) m;
update tbRoleRight set allow_edit = 0 where role_no = 'MN' and model_no = 'frmSendMsg';
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('CA', '店员甲', crypt('pw', gen_salt('bf', 4)), 'D010102', 'D0101', 'D01', 'MC'),
  ('CB', '店员乙', crypt('pw', gen_salt('bf', 4)), 'D020101', 'D0201', 'D02', 'MC'),
  ('CN', '店员丙', crypt('pw', gen_salt('bf', 4)), 'D010102', 'D0101', 'D01', 'MN'),
  ('MG', '经理', crypt('pw', gen_salt('bf', 4)), 'D010102', 'D0101', 'D01', 'MM');
insert into tbVIP (vip_no, vip_name, dept_no, mobile_phone, telephone, address, begin_date, end_date, check_status) values
  ('V1', '张三', 'D010102', '13800001111', '', '', current_date - 10, current_date + 10, 1),
  ('V2', '李四', 'D010102', '13900002222', '', '幸福路100%_号', current_date - 10, current_date + 10, 1),
  ('V3', '王五', 'D020101', '13800001112', '', '', current_date - 10, current_date + 10, 1),
  ('V4', 'O''Neil', 'D010102', '   ', '020-5555', '', null, null, 0),
  ('V5', '赵六', 'D010102', '13700005555', '', '', current_date - 10, current_date + 10, 0),
  ('V6', '钱七', 'D010102', '13700006666', '', '', current_date - 30, current_date - 1, 1),
  ('V7', '孙八', 'D010102', '13700007777', '', '', current_date + 1, current_date + 30, 1);
insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point) values ('V1', '99', 500, 300);
)SQL";

using Line = QMap<QString, QString>;

// A stand-in for any window that takes members: it keeps what it was handed.
// A window that collects members (the picker stays open for the next).
class MemberTaker : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("MemberPicker", "collects")

public:
    QStringList taken;
    Q_INVOKABLE void SetVIP(const QString& vipNo, const QString& vipName) { taken << vipNo + QLatin1Char(':') + vipName; }
};

// A loopback SMS gateway: records the request it gets and answers with a chosen body, stays silent,
// or closes the connection.
class TestGateway : public QObject
{
public:
    enum Mode { Answer, Silent, Close };
    Mode mode = Answer;
    QByteArray body = "ok";
    QByteArray request;

    TestGateway()
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    request += s->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    if (mode == Close) {
                        s->abort();
                    } else if (mode == Answer) {
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n"
                                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // path and query of the request line
    QByteArray target() const { return request.left(request.indexOf("\r\n")).split(' ').value(1); }
    QByteArray query() const { return target().mid(target().indexOf('?') + 1); }

private:
    QTcpServer server_;
};

// The keys of a query in their order ("ID" stands alone).
QStringList queryKeys(const QString& query)
{
    QStringList keys;
    for (const QString& part : query.split(QLatin1Char('&')))
        keys << part.section(QLatin1Char('='), 0, 0);
    return keys;
}

const QStringList kGatewayKeys{"action", "userid", "ID", "account", "password", "mobile", "content", "sendTime",
                               "taskName", "checkcontent", "mobilenumber", "countnumber", "telephonenumber"};

tav::BoundText* textOf(QWidget& w, const char* field)
{
    for (auto* t : w.findChildren<tav::BoundText*>())
        if (t->dataField() == QLatin1String(field))
            return t;
    return nullptr;
}

int rowOf(const tav::Grid* grid, const QString& vipNo)
{
    const int col = grid->columnIndex(u"vip_no");
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->model()->text(r, col).trimmed() == vipNo)
            return r;
    return -1;
}

} // namespace

class TestMembersVip : public QObject
{
    Q_OBJECT
    QString db;
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    void as(const QString& user)
    {
        testdb::logout();
        const QString token = user == QLatin1String("ADMIN") ? testdb::login() : testdb::login(user, QStringLiteral("pw"));
        QVERIFY(!token.isEmpty());
        SetOperatorNo(user);
        SetOperatorName(user);
    }

    QString value(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    // "" when the call succeeded, else the refusal's message key (or the server's text).
    QString call(const QString& proc, const QVariantList& params, DataSetPtr* answer = nullptr)
    {
        tav::Err::clear();
        DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(proc, params);
        if (answer)
            *answer = ds;
        if (ds)
            return {};
        const tav::ErrorInfo e = tav::Err::current();
        return e.hint.isEmpty() ? e.description : e.hint;
    }

    QString saveCard(const QString& mode, const QString& key, const Line& head, const QList<Line>& points = {},
                     QString* cardNo = nullptr)
    {
        DataSetPtr ds;
        const QString failure = call(QStringLiteral("sp_VIP_oprt"),
                                     {"operatemode", mode, "keyvalue", key, "operator", OperatorNo(), "main",
                                      testdb::requestDoc({head}), "grid", testdb::requestDoc(points)},
                                     &ds);
        if (failure.isEmpty() && cardNo)
            *cardNo = ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("vip_no")).toString();
        return failure;
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
        RegisterMembersWindows();
        RegisterGoodsSaleWindows();
    }

    void cleanupTestCase()
    {
        boxes.reset();
        FormRegistry::instance().Clear();
        ReleaseSharedHelper();
    }

    // The picker's query: members of the user's departments only, whatever department is asked for
    // (empty after Clear), and typed text matched as it stands, wildcards and quotes included.
    void pickerQuery_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QVariantList>("conditions");
        QTest::addColumn<QString>("found");
        QTest::newRow("part of a mobile, own shop only") << "CA" << QVariantList{"mobile_phone", "0000111"} << "V1";
        QTest::newRow("the other shop's clerk") << "CB" << QVariantList{"mobile_phone", "0000111"} << "V3";
        QTest::newRow("manager sees both") << "MG" << QVariantList{"mobile_phone", "0000111"} << "V1,V3";
        QTest::newRow("cleared department: own shop") << "CA" << QVariantList{"dept_no", ""} << "V1,V2,V4,V5,V6,V7";
        QTest::newRow("another shop named directly") << "CA" << QVariantList{"dept_no", "D020101"} << "";
        QTest::newRow("another shop by its card number") << "CA" << QVariantList{"vip_no", "v3"} << "";
        QTest::newRow("percent is literal") << "CA" << QVariantList{"vip_inf", "%"} << "V2";
        QTest::newRow("underscore is literal") << "CA" << QVariantList{"vip_inf", "0%_"} << "V2";
        QTest::newRow("underscore alone") << "CA" << QVariantList{"vip_name", "_"} << "";
        QTest::newRow("quote") << "CA" << QVariantList{"vip_name", "O'N"} << "V4";
        QTest::newRow("free text: telephone") << "CA" << QVariantList{"vip_inf", "5555"} << "V4,V5";
        QTest::newRow("free text: address") << "CA" << QVariantList{"vip_inf", "幸福路"} << "V2";
        QTest::newRow("name and phone together") << "CA" << QVariantList{"vip_name", "张", "mobile_phone", "1111"} << "V1";
    }

    void pickerQuery()
    {
        QFETCH(QString, user);
        QFETCH(QVariantList, conditions);
        QFETCH(QString, found);
        as(user);
        DataSetPtr ds;
        const QString failure = call(QStringLiteral("sp_vip_query"), conditions, &ds);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const tav::RecordSetPtr rs = ds->GetResult(QStringLiteral("result"));
        QStringList members;
        for (int r = 0; r < rs->count(); ++r)
            members << rs->value(r, QStringLiteral("vip_no")).toString();
        members.sort();
        QCOMPARE(members.join(u','), found);
        // the table is as it was: no condition changed a statement
        QCOMPARE(value("select count(*) from tbVIP"), QStringLiteral("7"));
    }

    // Card saves: the number from the series, the creator's department in scope on New and on Edit,
    // the add right checked by the server, a points list sent back leaving balances alone.
    void cardSave_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("new in own shop") << "CA" << "NEW" << "V" << "D010102" << "";
        QTest::newRow("new in another shop") << "CA" << "NEW" << "V" << "D020101" << "main.dept.noRight";
        QTest::newRow("new without the add right") << "CN" << "NEW" << "V" << "D010102" << "main.operate.noRight";
        QTest::newRow("edit moving to another shop") << "CA" << "UPDATE" << "V4" << "D020101" << "main.dept.noRight";
        QTest::newRow("edit of another shop's card") << "CA" << "UPDATE" << "V3" << "D020101" << "main.dept.noRight";
        QTest::newRow("manager moves a card") << "MG" << "UPDATE" << "V4" << "D020101" << "";
    }

    void cardSave()
    {
        QFETCH(QString, user);
        QFETCH(QString, mode);
        QFETCH(QString, key);
        QFETCH(QString, dept);
        QFETCH(QString, refusal);
        as(user);
        const QString before = value("select string_agg(vip_no || dept_no, ',' order by vip_no) from tbVIP");
        QString cardNo;
        const Line head{{"vip_name", "新会员"}, {"dept_no", dept}, {"mobile_phone", "13600000000"}};
        QCOMPARE(saveCard(mode, key, head, {}, &cardNo), refusal);
        if (!refusal.isEmpty()) {
            QCOMPARE(value("select string_agg(vip_no || dept_no, ',' order by vip_no) from tbVIP"), before);
            return;
        }
        if (mode == QLatin1String("NEW")) {
            QVERIFY2(QRegularExpression(QStringLiteral("^V\\d{8}$")).match(cardNo).hasMatch(), qPrintable(cardNo));
            QCOMPARE(value("select format('%s %s %s', dept_no, create_man, check_status) from tbVIP where vip_no = $1",
                           {cardNo}),
                     QStringLiteral("D010102 CA 0"));
        } else {
            QCOMPARE(value("select dept_no::text from tbVIP where vip_no = $1", {key}), dept);
            QVERIFY(testdb::superScript(db, QStringLiteral("update tbVIP set dept_no = 'D010102' where vip_no = 'V4';")));
        }
    }

    // The points list that comes back with a card changes no balance; checking approves the card; a
    // card with points cannot be deleted, a card without any history can.
    void cardPointsApprovalAndDelete()
    {
        as(QStringLiteral("CA"));
        const QList<Line> forged{{{"seq_no", "1"}, {"points_type_no", "99"}, {"current_point", "99999"}, {"sum_point", "99999"}},
                                 {{"seq_no", "2"}, {"points_type_no", "01"}, {"current_point", "500"}, {"sum_point", "500"}}};
        const Line head{{"vip_name", "张三"}, {"dept_no", "D010102"}, {"remark", "改"}};
        QVERIFY(testdb::superScript(db, QStringLiteral("update tbVIP set check_status = 0 where vip_no = 'V1';")));
        QCOMPARE(saveCard(QStringLiteral("UPDATE"), QStringLiteral("V1"), head, forged), QString());
        QCOMPARE(value("select string_agg(format('%s %s/%s', points_type_no, current_point::int, sum_point::int), ',') "
                       "from tbVIP_points where vip_no = 'V1'"),
                 QStringLiteral("99 300/500"));
        QCOMPARE(value("select remark from tbVIP where vip_no = 'V1'"), QStringLiteral("改"));

        QCOMPARE(call(QStringLiteral("SP_VIP_CHECK"), {"operator", "CA", "keyvalue", "V1", "check_value", 1}), QString());
        QCOMPARE(value("select format('%s %s', check_status, check_man) from tbVIP where vip_no = 'V1'"),
                 QStringLiteral("1 CA"));
        QCOMPARE(saveCard(QStringLiteral("UPDATE"), QStringLiteral("V1"), head), QStringLiteral("main.bill.checked"));
        QCOMPARE(call(QStringLiteral("SP_VIP_CHECK"), {"operator", "CA", "keyvalue", "V1", "check_value", 0}), QString());
        QCOMPARE(saveCard(QStringLiteral("DELE"), QStringLiteral("V1"), head), QStringLiteral("vip.delete.used"));
        QCOMPARE(value("select count(*) from tbVIP_points where vip_no = 'V1'"), QStringLiteral("1"));
        QVERIFY(testdb::superScript(db, QStringLiteral("update tbVIP set check_status = 1 where vip_no = 'V1';")));

        QString cardNo;
        QCOMPARE(saveCard(QStringLiteral("NEW"), QStringLiteral("V"), Line{{"vip_name", "临时"}, {"dept_no", "D010102"}}, {},
                          &cardNo),
                 QString());
        QCOMPARE(saveCard(QStringLiteral("DELE"), cardNo, {}), QString());
        QCOMPARE(value("select count(*) from tbVIP where vip_no = $1", {cardNo}), QStringLiteral("0"));
    }

    // A sale naming a card is checked only when the card is approved and valid on the sale's day; the
    // refusal says which rule the card fails.
    void saleChecksTheCard_data()
    {
        QTest::addColumn<QString>("vipNo");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("approved and valid") << "V2" << "";
        QTest::newRow("not approved") << "V5" << "goodsSale.vip.unchecked";
        QTest::newRow("expired") << "V6" << "goodsSale.vip.expired";
        QTest::newRow("not yet valid") << "V7" << "goodsSale.vip.notYet";
        QTest::newRow("no such card") << "V99" << "goodsSale.vip.notExists";
    }

    void saleChecksTheCard()
    {
        QFETCH(QString, vipNo);
        QFETCH(QString, refusal);
        as(QStringLiteral("ADMIN"));
        const QString bill = QStringLiteral("XSV") + vipNo;
        QVERIFY(testdb::superScript(
            db, QStringLiteral("set role tavaro_owner; insert into tbGoodsSale (bill_no, bill_date, dept_no, vip_no) "
                               "values ('%1', localtimestamp(0), 'D010101', '%2');")
                    .arg(bill, vipNo)));
        const QString failure =
            call(QStringLiteral("SP_GoodsSale_CHECK"), {"operator", "ADMIN", "keyvalue", bill, "check_value", 1});
        QCOMPARE(failure.startsWith(QLatin1String("goodsSale.vip.")) ? failure : QString(), refusal);
    }

    // A card the sale may not take, typed into the till's card box with Enter, is refused by its rule
    // (unchecked; expired with its last day; not yet valid with its first day), and the keyboard stays
    // on the card, selected. The picker marks such cards in its list; one double-clicked from there is
    // refused by the sale in the same words.
    void tillSaysWhyACardIsRefused()
    {
        as(QStringLiteral("ADMIN"));
        tav::ScopedRecordingDialogs rec;
        const QString lastDay = value("select to_char(end_date, 'YYYY/MM/DD') from tbVIP where vip_no = 'V6'");
        const QString firstDay = value("select to_char(begin_date, 'YYYY/MM/DD') from tbVIP where vip_no = 'V7'");
        QWidget* sale = FormRegistry::instance().Window(QStringLiteral("frmGoodsSale"));
        QVERIFY(sale);
        sale->resize(1400, 800);
        sale->show();
        QVERIFY(user::click(sale, QStringLiteral("cmdadd")));
        tav::BoundText* card = textOf(*sale, "vip_no");
        tav::BoundText* name = textOf(*sale, "vip_name");
        const std::pair<const char*, QString> cards[] = {
            {"V5", QStringLiteral("会员卡V5未审核，不能使用！")},
            {"V6", QStringLiteral("会员卡V6的有效期到%1为止，已过期！").arg(lastDay)},
            {"V7", QStringLiteral("会员卡V7的有效期从%1开始，尚未生效！").arg(firstDay)}};
        for (const auto& [typed, said] : cards) {
            rec->clear();
            QVERIFY(user::type(card, QString::fromLatin1(typed)));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(rec->texts(), QStringList{said});
            QCOMPARE(user::focused(), static_cast<QWidget*>(card));
            QCOMPARE(card->selectedText(), QString::fromLatin1(typed));
            QCOMPARE(name->text(), QString());
        }

        rec->clear();
        QVERIFY(user::type(card, QString()));
        QVERIFY(user::click(sale, QStringLiteral("cmdfrmQueryVIP")));
        QPointer<frmQueryVIP> picker =
            qobject_cast<frmQueryVIP*>(FormRegistry::instance().Window(QStringLiteral("frmQueryVIP")));
        QVERIFY(picker);
        QVERIFY(user::click(picker, QStringLiteral("cmdClear")));
        QVERIFY(user::type(picker->Text(4), QStringLiteral("0000")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        tav::Grid* list = picker->ResultList();
        const int state = list->columnIndex(QStringLiteral("card_state"));
        QVERIFY(state >= 0 && list->isColumnVisible(state));
        QStringList marks;
        for (const char* no : {"V2", "V5", "V6", "V7"}) {
            const int row = rowOf(list, QString::fromLatin1(no));
            QVERIFY2(row >= 0, no);
            marks << QString::fromLatin1(no) + u':' + list->model()->text(row, state);
        }
        QCOMPARE(marks.join(u' '), QStringLiteral("V2: V5:未审核 V6:已过期 V7:未生效"));
        rec->clear();
        QVERIFY(user::doubleClickCell(list, rowOf(list, QStringLiteral("V6")), QStringLiteral("vip_no")));
        QCOMPARE(rec->texts(), QStringList{std::get<1>(cards[1])});
        QCOMPARE(card->text() + name->text(), QString());
        if (picker)
            picker->close();
        delete sale; // the next walk opens a sale of its own
    }

    // The retail sale in NEW finds a member by the card typed into 会员卡号 and Enter. The picker opens
    // over the sale, searches on Enter in a condition, and a double-click hands number and name over
    // and closes it; with the sale closed first, a double-click does nothing.
    void pickerToRetailSale()
    {
        as(QStringLiteral("ADMIN"));
        tav::ScopedRecordingDialogs rec;
        QWidget* sale = FormRegistry::instance().Window(QStringLiteral("frmGoodsSale"));
        QVERIFY(sale);
        sale->resize(1400, 800);
        sale->show();
        QVERIFY(user::click(sale, QStringLiteral("cmdadd")));
        tav::BoundText* card = textOf(*sale, "vip_no");
        tav::BoundText* name = textOf(*sale, "vip_name");
        QVERIFY(user::type(card, QStringLiteral("v1")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(card->text(), QStringLiteral("V1"));
        QCOMPARE(name->text(), QStringLiteral("张三"));
        QVERIFY(user::focused() != card);
        QVERIFY(rec->texts().isEmpty());
        // another card typed: the name goes with the old card; one that is no member's is told, and the
        // sale keeps its member (a scan that went into the card box never drops him)
        QVERIFY(user::type(card, QStringLiteral("V40")));
        QCOMPARE(name->text(), QString());
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("goodsSale.vip.kept"),
                                                                       {QStringLiteral("V40"), QStringLiteral("V1"),
                                                                        QStringLiteral("张三")})});
        QCOMPARE(user::focused(), static_cast<QWidget*>(card));
        QCOMPARE(card->text(), QStringLiteral("V1"));
        QCOMPARE(name->text(), QStringLiteral("张三"));
        // without a member, a card of nobody stays typed in the box for the clerk to mend
        QVERIFY(user::type(card, QString()));
        QVERIFY(user::press(Qt::Key_Return));
        rec->clear();
        QVERIFY(user::type(card, QStringLiteral("V40")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("没有找到卡号为V40的会员！")});
        QCOMPARE(card->text(), QStringLiteral("V40"));
        rec->clear();

        QVERIFY(user::click(sale, QStringLiteral("cmdfrmQueryVIP")));
        QPointer<frmQueryVIP> picker = qobject_cast<frmQueryVIP*>(FormRegistry::instance().Window(QStringLiteral("frmQueryVIP")));
        QVERIFY(picker);
        QVERIFY(picker->isVisible());
        QVERIFY(picker->isWindow()); // its own window, not a tab of the main window
        QCOMPARE(picker->Caller(), sale);
        QVERIFY2(sale->frameGeometry().contains(picker->frameGeometry().center()),
                 qPrintable(QStringLiteral("picker at %1,%2").arg(picker->x()).arg(picker->y())));
        QCOMPARE(user::focused(), static_cast<QWidget*>(picker->Text(0)));

        // the administrator's own department is no shop with members: he clears it first; Enter in the
        // mobile number searches
        QVERIFY(user::click(picker, QStringLiteral("cmdClear")));
        QVERIFY(user::type(picker->Text(4), QStringLiteral("0002222")));
        QVERIFY(user::press(Qt::Key_Return));
        const int row = rowOf(picker->ResultList(), QStringLiteral("V2"));
        QVERIFY2(row >= 0, qPrintable(rec->texts().join(u'\n')));
        QVERIFY(user::doubleClickCell(picker->ResultList(), row, QStringLiteral("vip_no")));
        QCOMPARE(card->text(), QStringLiteral("V2"));
        QCOMPARE(name->text(), QStringLiteral("李四"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(picker.isNull());

        QVERIFY(user::click(sale, QStringLiteral("cmdfrmQueryVIP")));
        picker = qobject_cast<frmQueryVIP*>(FormRegistry::instance().Window(QStringLiteral("frmQueryVIP")));
        QVERIFY(picker);
        QVERIFY(user::click(picker, QStringLiteral("cmdClear")));
        QVERIFY(user::type(picker->Text(4), QStringLiteral("0002222")));
        QVERIFY(user::press(Qt::Key_Return));
        delete sale;
        QVERIFY(!picker->Caller());
        QVERIFY(user::doubleClickCell(picker->ResultList(), rowOf(picker->ResultList(), QStringLiteral("V2")),
                                      QStringLiteral("vip_no")));
        // closed by its exit button
        QVERIFY(user::click(picker, QStringLiteral("cmdExit")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(picker.isNull());
    }

    // The point adjustment takes a member from the picker: the same row double-clicked twice is one
    // line, and the second time the adjustment says the member is listed already.
    void pickerToPointAdjustment()
    {
        as(QStringLiteral("ADMIN"));
        tav::ScopedRecordingDialogs rec;
        frmVipAjustPoint w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(user::click(&w, QStringLiteral("cmdfrmQueryVIP")));
        auto* picker = qobject_cast<frmQueryVIP*>(FormRegistry::instance().Window(QStringLiteral("frmQueryVIP")));
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->Caller(), static_cast<QWidget*>(&w));
        QVERIFY(user::click(picker, QStringLiteral("cmdClear")));
        QVERIFY(user::type(picker->Text(0), QStringLiteral("V1")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        const int row = rowOf(picker->ResultList(), QStringLiteral("V1"));
        QVERIFY2(row >= 0, qPrintable(rec->texts().join(u'\n')));
        rec->clear();
        QVERIFY(user::doubleClickCell(picker->ResultList(), row, QStringLiteral("vip_name")));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        QVERIFY(user::doubleClickCell(picker->ResultList(), row, QStringLiteral("vip_name")));
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("V1")), qPrintable(rec->texts().first()));
        QCOMPARE(w.listGrid()->model()->dataRowCount(), 1);
        QCOMPARE(user::cellText(w.listGrid(), 0, QStringLiteral("vip_name")), QStringLiteral("张三"));
        // closed by Esc where the user types
        QPointer<QWidget> open = picker;
        QVERIFY(user::focus(picker->Text(0)));
        QVERIFY(user::press(Qt::Key_Escape));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(open.isNull());
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
    }

    // The picker's own behaviour for a clerk of one shop: his shop preset and fixed, Clear, Enter in the
    // free text only running the query, no member message, and the hand-over to whichever window
    // opened it last.
    void pickerWindow()
    {
        as(QStringLiteral("CA"));
        tav::ScopedRecordingDialogs rec;
        auto* picker = new frmQueryVIP;
        MemberTaker first, second;
        picker->ShowForm(&first);
        QCOMPARE(picker->Combo(1)->tag(), QStringLiteral("D010102"));
        QCOMPARE(picker->Combo(1)->text(), QStringLiteral("一号店"));
        QVERIFY(!picker->Combo(1)->isEnabled()); // his own department only

        // Enter in an empty condition only moves on; in one holding text it moves on and searches
        QVERIFY(user::focus(picker->Text(1)));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(user::focused(), static_cast<QWidget*>(picker->Text(2)));
        QCOMPARE(rowOf(picker->ResultList(), QStringLiteral("V2")), -1);
        QVERIFY(user::typeHere(QStringLiteral("李")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(user::focused(), static_cast<QWidget*>(picker->Text(3)));
        QVERIFY(rowOf(picker->ResultList(), QStringLiteral("V2")) >= 0);
        QVERIFY(user::click(picker, QStringLiteral("cmdClear")));
        QVERIFY(user::type(picker->Text(5), QStringLiteral("李")));
        QVERIFY(user::press(Qt::Key_Return));
        const int row = rowOf(picker->ResultList(), QStringLiteral("V2"));
        QVERIFY(row >= 0);

        QVERIFY(user::doubleClickCell(picker->ResultList(), row, QStringLiteral("vip_name")));
        picker->ShowForm(&second);
        QVERIFY(user::doubleClickCell(picker->ResultList(), row, QStringLiteral("vip_name")));
        QVERIFY(user::doubleClickCell(picker->ResultList(), row, QStringLiteral("vip_no")));
        QCOMPARE(first.taken, QStringList{QStringLiteral("V2:李四")});
        QCOMPARE(second.taken, (QStringList{QStringLiteral("V2:李四"), QStringLiteral("V2:李四")}));

        QVERIFY(user::click(picker, QStringLiteral("cmdClear")));
        QCOMPARE(picker->Combo(1)->tag(), QString());
        QCOMPARE(picker->Text(5)->text(), QString());
        rec->clear();
        QVERIFY(user::type(picker->Text(2), QStringLiteral("没有这个人")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        QVERIFY2(rec->texts().join(u'\n').contains(QStringLiteral("没有找到符合条件的会员")),
                 qPrintable(rec->texts().join(u'\n')));
        QCOMPARE(rowOf(picker->ResultList(), QStringLiteral("V2")), -1);
        picker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A manager of the whole chain chooses the shop, grade and properties from the picker's drop-downs;
    // the members listed are those of his choice.
    void pickerConditionsChosenByManager()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner; "
                     "insert into tbKind_dtl (type_no, kind_no, kind_name) values ('vip_level', 'TG1', '测试金卡'), "
                     "('vip_level', 'TG2', '测试银卡'), ('vip_prop', 'PA', '测试常客'), ('vip_prop', 'PB', '测试新客'), "
                     "('vip_prop1', 'QA', '测试线上'), ('vip_prop1', 'QB', '测试线下') on conflict do nothing; "
                     "update tbVIP set vip_level_no = 'TG1', vip_prop = 'PA', vip_prop1 = 'QA' where vip_no in ('V1', 'V3'); "
                     "update tbVIP set vip_level_no = 'TG1', vip_prop = 'PA', vip_prop1 = 'QB' where vip_no = 'V2'; "
                     "update tbVIP set vip_level_no = 'TG2', vip_prop = 'PB', vip_prop1 = 'QA' "
                     "where vip_no in ('V4', 'V5', 'V6', 'V7');"),
                                      &err),
                 qPrintable(err));
        as(QStringLiteral("MG"));
        tav::ScopedRecordingDialogs rec;
        auto* picker = new frmQueryVIP;
        MemberTaker taker;
        picker->ShowForm(&taker);
        const auto listed = [picker] {
            QStringList members;
            for (int r = 0; r < picker->ResultList()->rowCount(); ++r)
                if (const QString no = user::cellText(picker->ResultList(), r, QStringLiteral("vip_no")); !no.isEmpty())
                    members << no;
            members.sort();
            return members.join(u',');
        };
        QVERIFY(user::pick(picker->Combo(1), QStringLiteral("加盟店")));
        QVERIFY(user::pick(picker->Combo(0), QStringLiteral("测试金卡")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        QCOMPARE(listed(), QStringLiteral("V3"));

        QVERIFY(user::pick(picker->Combo(1), QStringLiteral("一号店")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        QCOMPARE(listed(), QStringLiteral("V1,V2"));
        QVERIFY(user::pick(picker->Combo(3), QStringLiteral("测试线下")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        QCOMPARE(listed(), QStringLiteral("V2"));
        QVERIFY(user::pick(picker->Combo(0), QStringLiteral("测试银卡")));
        QVERIFY(user::pick(picker->Combo(2), QStringLiteral("测试新客")));
        QVERIFY(user::pick(picker->Combo(3), QStringLiteral("测试线上")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        QCOMPARE(listed(), QStringLiteral("V4,V5,V6,V7"));
        picker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; "
                                                       "update tbVIP set vip_level_no = '', vip_prop = '', vip_prop1 = '';"),
                                    &err));
    }

    // What the user chooses in the drop-downs is what the server is asked for: the SMS list of one
    // shop and one grade lists only that shop's members of that grade.
    void chosenConditionsReachTheServer()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner; "
                     "insert into tbKind_dtl (type_no, kind_no, kind_name) values ('vip_level', 'TG1', '测试金卡'), "
                     "('vip_level', 'TG2', '测试银卡') on conflict do nothing; "
                     "update tbVIP set vip_level_no = case when vip_no in ('V1', 'V3') then 'TG1' else 'TG2' end;"),
                                      &err),
                 qPrintable(err));
        as(QStringLiteral("MG"));
        tav::ScopedRecordingDialogs rec;
        frmSendMsg sms;
        sms.setAttribute(Qt::WA_DeleteOnClose, false);
        sms.show();
        QVERIFY(user::pick(sms.Combo(0), QStringLiteral("测试金卡")));
        QVERIFY(user::pick(sms.Combo(1), QStringLiteral("一号店")));
        QVERIFY(user::click(&sms, QStringLiteral("cmdQuery")));
        QStringList listed;
        for (int i = 0; i < sms.List1()->count(); ++i)
            listed << sms.List1()->item(i)->text();
        QCOMPARE(listed, QStringList{QStringLiteral("13800001111:张三")});
        sms.close();

        QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; update tbVIP set vip_level_no = '';"), &err));
    }

    // The card on New: "V" in the disabled number box, the present time, the user's own shop; the
    // number comes with the save; the points list takes no typing.
    void cardWindow()
    {
        as(QStringLiteral("CA"));
        tav::ScopedRecordingDialogs rec;
        frmVIP w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1400, 800);
        w.show();
        QCOMPARE(w.Frame(0)->objectName(), QStringLiteral("cardInfo"));
        QCOMPARE(textOf(w, "fax")->index(), 24);
        QCOMPARE(textOf(w, "old_vip_no")->index(), 12);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QCOMPARE(w.KeyControl()->text(), QStringLiteral("V"));
        QVERIFY(!w.KeyControl()->isEnabled() || w.KeyControl()->isReadOnly());
        QCOMPARE(w.Combo(1)->tag(), QStringLiteral("D010102"));
        QVERIFY(w.Date(0)->value() && *w.Date(0)->value() >= before);
        QVERIFY(!w.listGrid()->allowUpdate());
        // the member's sex is asked, never the first of its list
        for (tav::BoundCombo* c : w.findChildren<tav::BoundCombo*>())
            if (c->dataField() == u"sex_no")
                QCOMPARE(c->tag() + c->text(), QString());

        QVERIFY(user::type(textOf(w, "vip_name"), QStringLiteral("窗口会员")));
        // a card that ends before it begins could never be used: refused at its save, naming both days,
        // and the keyboard in 有效期至 with its value selected; nothing stored, no number spent
        const QString cards = value("select count(*) from tbVIP");
        tav::BoundDate* begins = nullptr;
        tav::BoundDate* ends = nullptr;
        for (int i = 0; w.Date(i); ++i) {
            if (w.Date(i)->dataField() == u"begin_date")
                begins = w.Date(i);
            else if (w.Date(i)->dataField() == u"end_date")
                ends = w.Date(i);
        }
        QVERIFY(begins && ends);
        QVERIFY(user::type(begins, QStringLiteral("2026-12-16")));
        QVERIFY(user::type(ends, QStringLiteral("2026-12-01")));
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(rec->texts().size() == 1
                     && rec->texts().front().endsWith(QStringLiteral("有效期至2026/12/01早于开卡日期2026/12/16，不能保存！")),
                 qPrintable(rec->texts().join(u'|')));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(value("select count(*) from tbVIP"), cards);
        QTest::qWait(20);
        QCOMPARE(user::focused(), static_cast<QWidget*>(ends));
        rec->clear();
        QVERIFY(user::type(ends, QString()));
        QVERIFY(user::type(begins, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        const QString cardNo = w.KeyControl()->text().trimmed();
        QVERIFY2(cardNo.startsWith(QLatin1Char('V')) && cardNo.size() == 9, qPrintable(cardNo));
        QCOMPARE(value("select format('%s %s', vip_name, dept_no) from tbVIP where vip_no = $1", {cardNo}),
                 QStringLiteral("窗口会员 D010102"));
        QCOMPARE(w.listGrid()->model()->text(0, w.listGrid()->columnIndex(u"points_type_no")), QStringLiteral("99"));
        // 有效期至 and the birthday left empty stay empty: the card does not expire, the member has no
        // birthday today
        QCOMPARE(value("select format('%s %s', coalesce(end_date::text, '-'), coalesce(birthday::text, '-')) "
                       "from tbVIP where vip_no = $1", {cardNo}),
                 QStringLiteral("- -"));
        for (int i = 0; w.Date(i); ++i)
            if (w.Date(i)->dataField() != u"begin_date")
                QVERIFY2(w.Date(i)->text().trimmed().isEmpty(), qPrintable(w.Date(i)->dataField()));
        QVERIFY(user::click(&w, QStringLiteral("cmdedit")));
        QVERIFY(!w.listGrid()->allowUpdate());
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));

        // approved, the card without an end is taken by a sale of today
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&w, QStringLiteral("cmdcheck")));
        QCOMPARE(value("select check_status from tbVIP where vip_no = $1", {cardNo}), QStringLiteral("1"));
        // who checked it and when, under 单据信息：, and so again when the card is shown anew
        const auto shown = [&w](const char* name) {
            return qobject_cast<tav::BoundText*>(user::find(&w, QString::fromLatin1(name)))->text().trimmed();
        };
        QCOMPARE(shown("txtcheck_man") + u' ' + shown("txtcheck_man_name"), QStringLiteral("CA CA"));
        auto* checkedOn = qobject_cast<tav::BoundDate*>(user::find(&w, QStringLiteral("txtdate"), 1));
        QCOMPARE(checkedOn->value().value_or(QDateTime()).date(), QDate::currentDate());
        QVERIFY(user::type(&w, QStringLiteral("bill_no"), cardNo));
        QVERIFY(user::click(&w, QStringLiteral("redirect")));
        QCOMPARE(shown("txtcreate_man_name") + u'/' + shown("txtcheck_man_name"), QStringLiteral("店员甲/店员甲"));
        QCOMPARE(checkedOn->value().value_or(QDateTime()).date(), QDate::currentDate());
        as(QStringLiteral("ADMIN"));
        QVERIFY(testdb::superScript(
            db, QStringLiteral("set role tavaro_owner; insert into tbGoodsSale (bill_no, bill_date, dept_no, vip_no) "
                               "values ('XSVNOEND', localtimestamp(0), 'D010101', '%1');")
                    .arg(cardNo)));
        QVERIFY(!call(QStringLiteral("SP_GoodsSale_CHECK"), {"operator", "ADMIN", "keyvalue", "XSVNOEND", "check_value", 1})
                     .startsWith(QLatin1String("goodsSale.vip.")));
    }

    // ---- text messages ----

    // The content as the gateway reads it: GBK byte pairs, letters and digits as they are, the rest
    // as one percent-encoded byte.
    void smsContent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("chinese, letter, space, digit") << "中A 1" << "%D6%D0A%201";
        QTest::newRow("letters and digits") << "Sale2026" << "Sale2026";
        QTest::newRow("punctuation") << ".,!&=#%" << "%2E%2C%21%26%3D%23%25";
        QTest::newRow("line break") << "a\r\nb" << "a%0D%0Ab";
        QTest::newRow("chinese punctuation") << "优惠！" << "%D3%C5%BB%DD%A3%A1";
        QTest::newRow("empty") << "" << "";
    }

    void smsContent()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(sms::EncodeContent(text), encoded);
    }

    // The number list: marked items in list order, then the typed text; a trailing comma goes.
    void smsNumbers_data()
    {
        QTest::addColumn<QList<bool>>("marks");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("phone");
        QTest::newRow("two marked") << QList<bool>{true, true, false} << "" << "111,222";
        QTest::newRow("and a typed number") << QList<bool>{true, true, false} << "333" << "111,222,333";
        QTest::newRow("typed with a trailing comma") << QList<bool>{true, true, false} << "333," << "111,222,333";
        QTest::newRow("none marked") << QList<bool>{false, false, false} << "" << "";
        QTest::newRow("empty list: typed alone") << QList<bool>{} << "444,555" << "444,555";
        QTest::newRow("empty list, nothing typed") << QList<bool>{} << "" << "";
    }

    void smsNumbers()
    {
        QFETCH(QList<bool>, marks);
        QFETCH(QString, typed);
        QFETCH(QString, phone);
        const QStringList numbers{"111", "222", "999"};
        QList<sms::ListedNumber> listed;
        for (int i = 0; i < marks.size(); ++i)
            listed << sms::ListedNumber{numbers[i], marks[i]};
        QCOMPARE(sms::NumberList(listed, typed), phone);
    }

    // Typed "&", "=" or "#" in numbers, user id or account cannot add or change a key of the query.
    void smsQueryKeysHold_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("phone");
        QTest::newRow("numbers") << "u1" << "acc" << "138,139&mobile=1#x";
        QTest::newRow("user id") << "u1&password=0" << "acc" << "138";
        QTest::newRow("account") << "u1" << "acc=x#&content=spam" << "138";
    }

    void smsQueryKeysHold()
    {
        QFETCH(QString, userId);
        QFETCH(QString, account);
        QFETCH(QString, phone);
        const QString query = sms::SendQuery({userId, account, QStringLiteral("ABC")}, phone, QStringLiteral("hi"));
        QCOMPARE(queryKeys(query), kGatewayKeys);
        QVERIFY(!query.contains(QLatin1Char('#')));
        // letters, digits and commas pass unchanged
        QVERIFY(query.contains(QStringLiteral("mobile=138")));
    }

    // Replies: each phrase to its key; an error phrase wins over "ok"; "ok" only as a word of its own.
    void smsReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("key");
        QTest::newRow("ok") << "ok" << "sendmsg.send.successfully";
        QTest::newRow("ok in a sentence") << "result: ok." << "sendmsg.send.successfully";
        QTest::newRow("OK in capitals") << "OK" << "";
        QTest::newRow("ok inside a word") << "token expired" << "";
        QTest::newRow("unknown") << "something else" << "";
        QTest::newRow("error next to ok") << "ok 其他错误" << "sendmsg.send.UnkownError";
        QTest::newRow("empty account") << "用户名或密码不能为空" << "sendmsg.send.AccOrPwdIsnull";
        QTest::newRow("sql") << "发送内容包含sql注入字符" << "sendmsg.send.SQLInjection";
        QTest::newRow("wrong account") << "ok:用户名或密码错误" << "sendmsg.send.AccOrPwdError";
        QTest::newRow("no number") << "短信号码不能为空" << "sendmsg.send.TelnoIsnull";
        QTest::newRow("no text") << "短信内容不能为空" << "sendmsg.send.MsginfoIsnull";
        QTest::newRow("illegal") << "包含非法字符" << "sendmsg.send.NoAccptMsginfo";
        QTest::newRow("balance") << "对不起，您当前要发送的量大于您当前余额" << "sendmsg.send.AmountIsLess";
        QTest::newRow("other") << "其他错误" << "sendmsg.send.UnkownError";
    }

    void smsReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, key);
        QCOMPARE(sms::ReplyKey(reply), key);
    }

    // The account: empty boxes write nothing; quotes are stored as typed and the password becomes the
    // digest of its GBK bytes; an empty password keeps the digest; no edit right, no change; two
    // workstations at once leave one row; the members listed are those of the user's shop with a number.
    void smsAccountAndMembers()
    {
        as(QStringLiteral("ADMIN"));
        tav::ScopedRecordingDialogs rec;
        frmSendMsg w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(!w.AccountFrame()->isVisible());
        QVERIFY(user::click(&w, QStringLiteral("cmdAccSet")));
        QVERIFY(w.AccountFrame()->isVisible());
        QCOMPARE(w.UserIdBox()->text(), QString());
        QVERIFY(user::type(w.UserIdBox(), QStringLiteral("u'1")));
        QVERIFY(user::type(w.AccountBox(), QStringLiteral("a'cc")));
        QVERIFY(user::click(&w, QStringLiteral("cmdUpdate")));
        QVERIFY2(rec->texts().join(u'\n').contains(QStringLiteral("都必须填写")), qPrintable(rec->texts().join(u'\n')));
        QCOMPARE(value("select count(*) from tbmsgset"), QStringLiteral("0"));
        QVERIFY(user::type(w.PasswordBox(), QStringLiteral("p'w中")));
        QVERIFY(user::click(&w, QStringLiteral("cmdUpdate")));
        QCOMPARE(value("select format('%s|%s|%s', user_id, account, password_md5 = upper(md5(convert_to($1, 'GBK')))) "
                       "from tbmsgset",
                       {QStringLiteral("p'w中")}),
                 QStringLiteral("u'1|a'cc|t"));
        QVERIFY(!w.AccountFrame()->isVisible());
        QCOMPARE(w.PasswordBox()->text(), QString());

        QCOMPARE(call(QStringLiteral("sp_msgset_save"), {"user_id", "u2", "account", "acc2", "password", ""}), QString());
        QCOMPARE(value("select format('%s|%s', user_id, password_md5 = upper(md5(convert_to($1, 'GBK')))) from tbmsgset",
                       {QStringLiteral("p'w中")}),
                 QStringLiteral("u2|t"));
        as(QStringLiteral("CN"));
        QCOMPARE(call(QStringLiteral("sp_msgset_save"), {"user_id", "x", "account", "y", "password", "z"}),
                 QStringLiteral("main.operate.noRight"));
        // a shop manager who may edit in the window still does not replace the chain's account, and
        // reads it for editing with the password masked and no digest; only the send gets the digest
        as(QStringLiteral("MG"));
        QCOMPARE(call(QStringLiteral("sp_msgset_save"), {"user_id", "x", "account", "y", "password", "z"}),
                 QStringLiteral("sendmsg.account.adminOnly"));
        QCOMPARE(value("select user_id from tbmsgset"), QStringLiteral("u2"));
        const auto first = [](const QString& proc, const QString& fields) {
            const DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(proc, {});
            const tav::RecordSetPtr rs = ds ? ds->GetResult(QStringLiteral("result")) : nullptr;
            QStringList out;
            for (const QString& f : fields.split(u','))
                out << (rs && rs->count() ? rs->value(0, f).toString() : QStringLiteral("?"));
            return out.join(u'|');
        };
        QCOMPARE(first(QStringLiteral("sp_msgset_get"), QStringLiteral("user_id,password,password_md5")),
                 QStringLiteral("u2|********|"));
        QCOMPARE(first(QStringLiteral("sp_msgset_send"), QStringLiteral("password_md5")),
                 value("select upper(md5(convert_to($1, 'GBK')))", {QStringLiteral("p'w中")}));

        std::vector<testdb::Call> both;
        for (const char* user : {"ADMIN", "ADMIN"}) {
            const QString token = testdb::login(QString::fromLatin1(user), testdb::env().adminPassword);
            both.push_back({token, QStringLiteral("select * from sp_msgset_save(user_id => $1, account => 'acc', password => 'pw')"),
                            {QString::fromLatin1(user)}});
        }
        for (const auto& r : testdb::concurrently(db, both))
            QVERIFY2(r.ok, qPrintable(r.error.description));
        QCOMPARE(value("select count(*) from tbmsgset"), QStringLiteral("1"));

        as(QStringLiteral("CA"));
        QVERIFY(user::click(&w, QStringLiteral("cmdQuery")));
        QStringList items;
        for (int i = 0; i < w.List1()->count(); ++i)
            items << w.List1()->item(i)->text();
        items.removeAll(QStringLiteral("13600000000:新会员")); // the cards saved above
        items.sort();
        QCOMPARE(items.join(u','), QStringLiteral("13700005555:赵六,13700006666:钱七,13700007777:孙八,13800001111:张三,"
                                                  "13900002222:李四"));
        w.close();
    }

    // A send: the request the gateway gets (path, key order, header, no body, the stored digest, the
    // encoded content), the reply's message; a silent gateway ends by the timeout (not before it) while
    // the window answers input; a refused connection reports without waiting for the timeout. Each
    // waits for the send's end with a bound a loaded machine keeps, and tells the endings apart by what
    // the user is told, not by the milliseconds they took.
    void smsSend()
    {
        as(QStringLiteral("CA"));
        QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; delete from tbmsgset; "
                                                       "insert into tbmsgset (id, user_id, account, password_md5) "
                                                       "values (1, 'u1', 'acc', upper(md5(convert_to('secret', 'GBK'))));")));
        TestGateway gateway;
        QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; update tbParam set key_value = '%1' "
                                                       "where key_id = 'smsGatewayUrl'; insert into tbParam (key_id, key_value) "
                                                       "values ('smsTimeoutSeconds', '1') on conflict (key_id) do update "
                                                       "set key_value = '1';")
                                            .arg(gateway.url())));
        tav::ScopedRecordingDialogs rec;
        frmSendMsg w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdQuery")));
        QVERIFY(w.List1()->count() >= 2);
        QVERIFY(user::clickItem(w.List1(), w.List1()->model()->index(0, 0)));
        QVERIFY(user::press(Qt::Key_Space));
        QCOMPARE(w.List1()->item(0)->checkState(), Qt::Checked);
        QVERIFY(user::type(w.Text3(), QStringLiteral("13500000000,")));
        QVERIFY(user::type(w.Text1(), QStringLiteral("会员日 8.8折")));
        QVERIFY(user::press(Qt::Key_Return));
        const QString phone = w.PhoneList();
        QCOMPARE(phone, w.List1()->item(0)->text().section(u':', 0, 0) + QStringLiteral(",13500000000"));

        // the send's end may come while the click's own events are handled (a refusal comes at once):
        // counted, not waited for anew
        QSignalSpy ended(&w, &frmSendMsg::sendEnded);
        constexpr int kSendEndsMs = 120000;
        QVERIFY(user::click(&w, QStringLiteral("cmdSend")));
        QVERIFY(!w.SendButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kSendEndsMs);
        QCOMPARE(ended.first().at(0).toString(), QStringLiteral("sendmsg.send.successfully"));
        QVERIFY(w.SendButton()->isEnabled());
        QVERIFY(gateway.target().startsWith("/smsgbk.aspx?"));
        const QString query = QString::fromLatin1(gateway.query());
        QCOMPARE(queryKeys(query), kGatewayKeys);
        QCOMPARE(query, QStringLiteral("action=send&userid=u1&ID&account=acc&password=")
                            + QCryptographicHash::hash("secret", QCryptographicHash::Md5).toHex().toUpper()
                            + QStringLiteral("&mobile=") + phone + QStringLiteral("&content=")
                            + sms::EncodeContent(QStringLiteral("会员日 8.8折\r\n"))
                            + QStringLiteral("&sendTime=&taskName=&checkcontent=1&mobilenumber=1&countnumber=1&telephonenumber=1"));
        QVERIFY(query.contains(QStringLiteral("8%2E8")) && query.contains(QStringLiteral("%0D%0A&sendTime")));
        QVERIFY(gateway.request.toLower().contains("content-type: application/xml;charset=utf-8\r\n"));
        QVERIFY(gateway.request.endsWith("\r\n\r\n"));
        QVERIFY(!gateway.request.toLower().contains("content-length"));
        QVERIFY(rec->texts().join(u'\n').contains(QStringLiteral("短信发送成功")));

        // no account stored: the request carries the digest of the empty password
        QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; delete from tbmsgset;")));
        gateway.request.clear();
        ended.clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdSend")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kSendEndsMs);
        QVERIFY2(QString::fromLatin1(gateway.query()).contains(QStringLiteral("&password=D41D8CD98F00B204E9800998ECF8427E&")),
                 gateway.query().constData());

        // silent: the send ends after the timeout, and the window takes typing meanwhile
        gateway.mode = TestGateway::Silent;
        gateway.request.clear();
        ended.clear();
        rec->clear();
        QElapsedTimer t;
        t.start();
        QVERIFY(user::click(&w, QStringLiteral("cmdSend")));
        QVERIFY(user::type(w.Text3(), QStringLiteral("777")));
        QCOMPARE(w.Text3()->text(), QStringLiteral("777"));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kSendEndsMs);
        QVERIFY(ended.first().at(1).toBool());
        // not before the timeout (a lower bound no load can break); that the timeout ended it, the
        // user is told
        QVERIFY2(t.elapsed() >= 900, qPrintable(QString::number(t.elapsed())));
        QVERIFY(w.SendButton()->isEnabled());
        const QString shown = rec->texts().join(u'\n');
        QVERIFY2(shown.contains(QStringLiteral("短信网关在 1 秒内没有应答")) && !shown.contains(QStringLiteral("127.0.0.1"))
                     && !shown.contains(QStringLiteral("password")),
                 qPrintable(shown));

        // refused: nobody listens on the port any more. The timeout is the longest a send may have, so
        // a send that waited for it would still be waiting when the test gives up
        const QString closedUrl = QStringLiteral("http://127.0.0.1:1");
        QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; update tbParam set key_value = '%1' "
                                                       "where key_id = 'smsGatewayUrl'; update tbParam set key_value = '300' "
                                                       "where key_id = 'smsTimeoutSeconds';").arg(closedUrl)));
        ended.clear();
        rec->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdSend")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kSendEndsMs);
        QVERIFY(ended.first().at(1).toBool());
        // said in Chinese, not in the network library's English, and as a refusal, not a silence
        const QString refusedSaid = rec->texts().join(u'\n');
        QVERIFY2(refusedSaid.contains(QStringLiteral("连不上服务器")) && !refusedSaid.contains(QStringLiteral("connect"))
                     && !refusedSaid.contains(QStringLiteral("没有应答")),
                 qPrintable(refusedSaid));

        // no gateway set: the user is told in words which setting is missing, not its key
        QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; update tbParam set key_value = '' "
                                                       "where key_id = 'smsGatewayUrl';")));
        rec->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdSend")));
        const QString told = rec->texts().join(u'|');
        QVERIFY2(told.contains(QStringLiteral("短信网关地址")) && !told.contains(QStringLiteral("smsGatewayUrl")),
                 qPrintable(told));
        w.close();
    }
};

QTEST_MAIN(TestMembersVip)
#include "tst_members_vip.moc"

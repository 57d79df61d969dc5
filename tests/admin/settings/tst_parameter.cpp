// The system parameter window and its server functions: the stored values shown with their names,
// the 21 values (the SMS gateway's two among them) stored in the parameter store that the start-up reads (so the new company name titles
// the boxes), refusals shown with the server's text and without the restart question, and Yes
// handing the restart to the main window.

#include "BoundCombo.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "MessageSeam.h"
#include "SetData.h"
#include "SettingsRegistration.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmParameter.h"
#include "modMain.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

const char* const kParamFixture = R"SQL(
insert into tbRole values ('R02', '营业员', '');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('E0001', '张三', crypt('pw1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'R02');
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D010102', '一号店', 'D0101', 'D01', 2);
insert into tbKind_dtl (type_no, kind_no, kind_name, visible, seq_no) values
  ('currency', 'USD', '美元', -1, 2), ('servermode', 'Double', '双服务器', -1, 2), ('type', '1', '委外入库', -1, 2);
)SQL";

QLineEdit* paramField(QWidget* w, const QString& name) { return w->findChild<QLineEdit*>(name); }

tav::BoundCombo* paramCombo(QWidget* w, const QString& name) { return w->findChild<tav::BoundCombo*>(name); }

QString paramStored(const QString& db, const QString& key)
{
    return testdb::superValue(db, QStringLiteral("select key_value from tbParam where key_id = $1"), {key}).toString();
}

// Stands in for the main window, whose "log in again" runs the start-up anew.
class MainWindowDouble : public QWidget
{
    Q_OBJECT
public:
    int relogins = 0;
    MainWindowDouble() { setObjectName(QStringLiteral("frmMDImain")); }
public slots:
    void ReLogin() { ++relogins; }
};

// The window's field, the parameter it is sent as, the tbParam key, the value (a code for a combo),
// and for a shown field what the user types or picks; a field the window holds without showing it
// gets its value from the store and must send it back as it came.
struct Change
{
    const char* control;
    const char* param;
    const char* key;
    const char* value;
    const char* entered; // nullptr: not shown
};

const Change kChanges[] = {
    {"txtcompany_name", "company_name", "companyName", "金辉珠宝", " 金辉珠宝 "},
    {"txtsavedir", "savedir", "savedir", "/srv/balance", nullptr},
    {"tcbcurrency", "currency", "currency", "USD", "美元"},
    {"numlog_time", "log_time", "log_time", "30", " 30 "},
    {"numright_date", "right_date", "right_date", "365", "365"},
    {"numqty_zero", "qty_zero", "qty_zero", "0", nullptr},
    {"numwgt_zero", "wgt_zero", "wgt_zero", "3", nullptr},
    {"numstonewgt_zero", "stonewgt_zero", "stonewgt_zero", "4", nullptr},
    {"numprc_zero", "prc_zero", "prc_zero", "2", nullptr},
    {"numtax_zero", "tax_zero", "tax_zero", "2", nullptr},
    {"numtimeout", "timeout", "timeout", "60", "60"},
    {"tcbservermode", "mode_no", "mode_no", "Double", nullptr},
    {"tcbdept_no", "dept_no", "dept_no", "D010102", "一号店"},
    {"phone", "phone", "phone", "0755-1234567", "0755-1234567 "},
    {"numreturn_date", "return_date", "return_date", "7", "7"},
    {"tcbmain_prod", "main_prod", "main_prod", "0", nullptr},
    {"tcbtype", "type", "type", "1", nullptr},
    {"label", "label", "label", "/opt/label/print", nullptr},
    {"tcbcheck_Opt", "check_Opt", "check_Opt", "1", "是"},
    {"txtsms_gateway_url", "sms_gateway_url", "smsGatewayUrl", "https://sms.example.com:8443/api",
     " https://sms.example.com:8443/api "},
    {"numsms_timeout_seconds", "sms_timeout_seconds", "smsTimeoutSeconds", "20", "20"},
};

// What the window holds without showing it, put in the store as an earlier setting left it.
bool storeHiddenValues(const QString& db)
{
    for (const Change& c : kChanges)
        if (!c.entered
            && !testdb::superExec(db, QStringLiteral("update tbParam set key_value = $2 where key_id = $1"),
                                  {QString::fromLatin1(c.key), QString::fromUtf8(c.value)})
                    .ok)
            return false;
    return true;
}

// Types or picks every shown value as the user does.
void typeChanges(QWidget* w)
{
    for (const Change& c : kChanges) {
        if (!c.entered)
            continue;
        const QString name = QString::fromLatin1(c.control);
        if (paramCombo(w, name))
            QVERIFY(user::pick(w, name, QString::fromUtf8(c.entered)));
        else
            QVERIFY(user::type(w, name, QString::fromUtf8(c.entered)));
    }
}

} // namespace

class TestParameter : public QObject
{
    Q_OBJECT
    QString db;

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kParamFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        RegisterSettingsWindows();
    }

    void init() { QVERIFY(!testdb::login().isEmpty()); }

    // Opens with the stored values and their names; OK stores all 19 values in the start-up's store,
    // and the new company name titles the boxes once the start-up reads it again.
    void showsAndStores()
    {
        tav::ScopedRecordingDialogs rec;
        rec->replies = {tav::MsgReply::No};
        QVERIFY(storeHiddenValues(db));
        QPointer<QWidget> w = FormRegistry::instance().Create(QStringLiteral("frmParameter"));
        QVERIFY(w);
        w->show();
        QCOMPARE(paramField(w, "txtcompany_name")->text(), paramStored(db, "companyName"));
        QCOMPARE(paramCombo(w, "tcbdept_no")->tag(), QStringLiteral("D010101"));
        QCOMPARE(paramCombo(w, "tcbdept_no")->text(),
                 testdb::superValue(db, "select dept_name from tbDept where dept_no = 'D010101'").toString());
        QVERIFY(paramCombo(w, "tcbcurrency")->rowCount() >= 2);
        QVERIFY(paramCombo(w, "tcbdept_no")->rowCount() >= 2);

        typeChanges(w);
        if (QTest::currentTestFailed())
            return;
        QStringList order;
        const QVariantList sent = static_cast<frmParameter*>(w.data())->CollectValues();
        for (int i = 0; i < sent.size(); i += 2)
            order << sent.at(i).toString();
        QStringList expectedOrder;
        for (const Change& c : kChanges)
            expectedOrder << QString::fromLatin1(c.param);
        QCOMPARE(order, expectedOrder);

        QVERIFY(user::click(w, QStringLiteral("cmdok")));
        QCOMPARE(rec->texts(), QStringList{SetData::GetResourceText(11133)});
        QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Question);
        for (const Change& c : kChanges)
            QCOMPARE(paramStored(db, QString::fromLatin1(c.key)), QString::fromUtf8(c.value));
        QTRY_VERIFY(w.isNull()); // No only closes the window

        modMain::LoadCompanyName();
        QCOMPARE(SetData::MessageTitle(), QStringLiteral("金辉珠宝"));

        // opened again: the new values with the names of their codes
        QPointer<QWidget> again = FormRegistry::instance().Create(QStringLiteral("frmParameter"));
        QCOMPARE(paramCombo(again, "tcbcurrency")->text(), QStringLiteral("美元"));
        QCOMPARE(paramCombo(again, "tcbservermode")->tag(), QStringLiteral("Double"));
        QCOMPARE(paramCombo(again, "tcbmain_prod")->tag(), QStringLiteral("0"));
        QCOMPARE(paramField(again, "numwgt_zero")->text(), QStringLiteral("3"));
        delete again.data();
    }

    // A change the server refuses shows its text, offers no restart and stores nothing.
    void refused_data()
    {
        QTest::addColumn<QString>("employee"); // "" the administrator
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("messageKey");
        QTest::newRow("a clerk") << "E0001" << "txtcompany_name" << "别家" << "main.operate.noRight";
        QTest::newRow("not a number") << "" << "numlog_time" << "two" << "parameter.value.notNumber";
        QTest::newRow("negative") << "" << "numtimeout" << "-1" << "parameter.value.notNumber";
        QTest::newRow("SMS gateway not an http address") << "" << "txtsms_gateway_url" << "ftp://sms.example.com"
                                                         << "parameter.sms.url";
        QTest::newRow("SMS gateway without a host") << "" << "txtsms_gateway_url" << "http://" << "parameter.sms.url";
        QTest::newRow("SMS time-out of no seconds") << "" << "numsms_timeout_seconds" << "0" << "parameter.sms.timeout";
    }

    // A department that does not exist cannot be chosen in the window (its list holds only real
    // ones, and a code typed over it is not taken as the code): OK names the typed text, keeps the
    // window open and stores nothing. The server refuses it from any caller.
    void unknownDepartmentRefused()
    {
        const QString stored = paramStored(db, "dept_no");
        const QString company = paramStored(db, "companyName");
        tav::ScopedRecordingDialogs rec;
        auto* w = new frmParameter;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QVERIFY(user::type(w, QStringLiteral("txtcompany_name"), QStringLiteral("改过的名字")));
        QVERIFY(user::type(w, QStringLiteral("tcbdept_no"), QStringLiteral("D9999")));
        QVERIFY(user::press(Qt::Key_Tab));
        const QVariantList sent = w->CollectValues();
        QVERIFY(sent.at(sent.indexOf(QStringLiteral("dept_no")) + 1).toString() != u"D9999");
        rec->clear();
        QVERIFY(user::click(w, QStringLiteral("cmdok")));
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->texts().front(), QStringLiteral("部门“D9999”不存在！"));
        QVERIFY(w->isVisible());
        QCOMPARE(user::focusedName(), QStringLiteral("tcbdept_no"));
        QCOMPARE(paramStored(db, "companyName"), company);
        delete w;
        QVERIFY(!SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_parameter_changeset"),
                                                             {QStringLiteral("dept_no"), QStringLiteral("D9999")}));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("parameter.dept.notExists"));
        tav::Err::clear();
        QCOMPARE(paramStored(db, "dept_no"), stored);
    }
    void refused()
    {
        QFETCH(QString, employee);
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, messageKey);
        if (!employee.isEmpty())
            QVERIFY(!testdb::login(employee, QStringLiteral("pw1")).isEmpty());
        const QString before = paramStored(db, "companyName");
        tav::ScopedRecordingDialogs rec;
        auto* w = new frmParameter;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        QVERIFY(user::type(w, QStringLiteral("txtcompany_name"), QStringLiteral("改过的名字")));
        QVERIFY(user::type(w, control, value));
        rec->clear();
        QVERIFY(user::click(w, QStringLiteral("cmdok")));
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Exclamation);
        const QString text = rec->texts().front();
        QVERIFY2(!text.isEmpty() && !text.contains(messageKey) && text != SetData::GetResourceText(11133), qPrintable(text));
        const QString expected =
            testdb::superValue(db, "select message from tbSystemMessage where message_id = $1", {messageKey}).toString();
        QVERIFY2(text.startsWith(expected.section(u'{', 0, 0)), qPrintable(text));
        QVERIFY(w->isVisible());
        QCOMPARE(paramStored(db, "companyName"), before);
        delete w;
    }

    // A log-in again is offered for what the program reads at its start, the company name, and for
    // nothing else: the SMS gateway, the payment method or a number of days take effect at once, and
    // the window says so. Saved either way.
    void restartOfferedOnlyWhereNeeded_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("asked");
        QTest::newRow("SMS gateway") << "txtsms_gateway_url" << "https://sms2.example.com/send" << false;
        QTest::newRow("SMS time-out") << "numsms_timeout_seconds" << "45" << false;
        QTest::newRow("days of returns") << "numreturn_date" << "15" << false;
        QTest::newRow("nothing changed") << "" << "" << false;
        QTest::newRow("company name") << "txtcompany_name" << "金辉珠宝行" << true;
    }
    void restartOfferedOnlyWhereNeeded()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(bool, asked);
        MainWindowDouble main;
        tav::ScopedRecordingDialogs rec;
        rec->replies = {tav::MsgReply::No};
        QPointer<frmParameter> w = new frmParameter;
        w->show();
        if (!control.isEmpty())
            QVERIFY(user::type(w, control, value));
        QVERIFY(user::click(w, QStringLiteral("cmdok")));
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->texts().front(), SetData::GetResourceText(asked ? 11133 : 11134));
        QCOMPARE(rec->shown.front().request.icon, asked ? tav::MsgIcon::Question : tav::MsgIcon::Information);
        QTRY_VERIFY(w.isNull());
        if (!control.isEmpty()) {
            QPointer<frmParameter> again = new frmParameter;
            QCOMPARE(paramField(again, control)->text(), value);
            delete again.data();
        }
        QCOMPARE(main.relogins, 0);
    }

    // Yes hands the restart to the main window once the parameter window has closed.
    void yesRestarts()
    {
        MainWindowDouble main;
        tav::ScopedRecordingDialogs rec;
        rec->replies = {tav::MsgReply::Yes};
        QPointer<frmParameter> w = new frmParameter;
        w->show();
        QVERIFY(user::type(w, QStringLiteral("txtcompany_name"), QStringLiteral("金辉珠宝总店")));
        QVERIFY(user::click(w, QStringLiteral("cmdok")));
        QTRY_COMPARE(main.relogins, 1);
        QTRY_VERIFY(w.isNull());
        QVERIFY(modMain::CurrentForm().isNull());
    }

    void cleanupTestCase()
    {
        testdb::logout();
        ReleaseSharedDataAccessor();
    }
};

int runParameterTests(int argc, char* argv[])
{
    TestParameter t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_parameter.moc"

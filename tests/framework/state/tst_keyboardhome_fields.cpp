// The field a message is about: a refusal that begins with a field's caption, or with what the field
// holds (its caption less the closing 号), sends the keyboard there; a message about no field of the
// window names none.
#include "KeyboardHome.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

class TestKeyboardHomeFields : public QObject
{
    Q_OBJECT

private slots:
    void fieldNamedByAMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("named");
        QTest::newRow("by its caption") << "会员卡号不能为空！" << "vip_no";
        QTest::newRow("by what it holds") << "会员卡V0001不存在、未审核或不在有效期内！" << "vip_no";
        QTest::newRow("the longest caption") << "会员名称不能为空！" << "vip_name";
        QTest::newRow("a short caption whole") << "条码AU不存在！" << "ser_no";
        QTest::newRow("a stem of one character is no name") << "单X0001不存在！" << "";
        QTest::newRow("about no field") << "数据有误，请输入正确的数据！" << "";
    }

    void fieldNamedByAMessage()
    {
        QFETCH(QString, message);
        QFETCH(QString, named);
        QWidget window;
        auto* form = new QFormLayout(&window);
        const std::pair<const char*, const char*> fields[] = {
            {"vip_no", "会员卡号："}, {"vip_name", "会员名称："}, {"ser_no", "条码："}, {"bill_no", "单号："}};
        for (const auto& [name, caption] : fields) {
            auto* edit = new QLineEdit(&window);
            edit->setObjectName(QString::fromLatin1(name));
            auto* label = new QLabel(QString::fromUtf8(caption), &window);
            label->setBuddy(edit);
            form->addRow(label, edit);
        }
        KeyboardHome::Keep(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* field = KeyboardHome::FieldNamedBy(&window, message);
        QCOMPARE(field ? field->objectName() : QString(), named);
    }
};

QTEST_MAIN(TestKeyboardHomeFields)
#include "tst_keyboardhome_fields.moc"

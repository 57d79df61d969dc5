// Button states by mode and rights, and the tab strip tied to window captions.
#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundControl.h"
#include "FormHelper.h"

#include <QTabBar>
#include <QTest>

namespace {

// A toolbar window as the bill windows have it.
struct BillWindow
{
    // Owns the buttons and the check box as their parent, so chkok is only a borrowed pointer and
    // is valid as long as the BillWindow lives.
    QWidget window;
    tav::BoundCheck* chkok = nullptr;
    BillWindow()
    {
        window.setObjectName(QStringLiteral("frmTestBill"));
        // The three exit names stay distinct: the mode test expects cmdexit to follow the mode
        // while cmdExit and cmd_exit stay enabled.
        for (const char* n : {"cmdadd", "cmdedit", "cmddele", "cmdsave", "cmdcancel", "cmdcheck", "cmduncheck",
                              "cmdprint", "cmdexit", "cmdExit", "cmd_exit"}) {
            auto* b = new tav::BoundButton(&window);
            b->setObjectName(QString::fromLatin1(n));
        }
        chkok = new tav::BoundCheck(&window);
        chkok->setObjectName(QStringLiteral("Chkok"));
    }
    // The name must match a created child exactly, case included, because the result of the lookup
    // is dereferenced unchecked.
    bool on(const char* name) { return window.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled(); }
};

// Values are paired with the names by position, so a short list leaves the later fields out of the
// row altogether: {-1, -1} yields just allow_add and allow_edit. More than six values would run
// past the names.
tav::RecordSetPtr rightsRow(const QVariantList& values)
{
    static const QStringList names = {"allow_add", "allow_edit", "allow_dele", "allow_print", "allow_check",
                                      "allow_uncheck"};
    auto rs = std::make_shared<tav::RecordSet>();
    for (qsizetype i = 0; i < values.size(); ++i) {
        tav::FieldInfo f;
        f.name = names[i];
        rs->appendField(f);
    }
    rs->addRow(QVector<QVariant>(values.begin(), values.end()));
    return rs;
}

} // namespace

class TestFormState : public QObject
{
    Q_OBJECT

private slots:
    void buttonRights_data()
    {
        QTest::addColumn<int>("rights"); // 0 no row, 1 all granted, 2 print Null, 3 print "2", 4 fields missing
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("enabled"); // add edit dele check uncheck print
        QTest::newRow("no row") << 0 << false << "Data" << "000000";
        QTest::newRow("no row, checked, nothing shown") << 0 << true << "" << "000000";
        // With every right granted the bill's state decides: checked leaves add, uncheck and
        // print; unchecked swaps uncheck for edit, delete and check.
        QTest::newRow("all, checked bill") << 1 << true << "Data" << "100011";
        QTest::newRow("all, unchecked bill") << 1 << false << "Data" << "111101";
        // An empty tag means no bill is shown, so of six granted rights only add has something to
        // act on.
        QTest::newRow("all, no bill shown") << 1 << false << "" << "100000";
        // Null counts as refused and the text "2" as granted; a field absent from the row is
        // refused like a Null one.
        QTest::newRow("print Null") << 2 << false << "Data" << "111100";
        QTest::newRow("print 2") << 3 << false << "Data" << "111101";
        QTest::newRow("fields missing") << 4 << false << "Data" << "110000";
    }

    void buttonRights()
    {
        QFETCH(int, rights);
        QFETCH(bool, checked);
        QFETCH(QString, tag);
        QFETCH(QString, enabled);
        BillWindow w;
        // The check value and the tag go in before SetButtonRight, since the expected states
        // depend on both as well as on the row.
        w.chkok->setValue(checked ? 1 : 0);
        tav::setTagOf(&w.window, tag);
        tav::RecordSetPtr row;
        switch (rights) {
        // A record set without fields or rows, as distinct from the null pointer passed at the end
        // of the test.
        case 0: row = std::make_shared<tav::RecordSet>(); break;
        case 1: row = rightsRow({-1, -1, -1, -1, -1, -1}); break;
        case 2: row = rightsRow({-1, -1, -1, QVariant(), -1, -1}); break;
        case 3: row = rightsRow({-1, -1, -1, QStringLiteral("2"), -1, -1}); break;
        case 4: row = rightsRow({-1, -1}); break;
        }
        FormState::SetButtonRight(&w.window, row);
        QString got;
        for (const char* n : {"cmdadd", "cmdedit", "cmddele", "cmdcheck", "cmduncheck", "cmdprint"})
            got += w.on(n) ? u'1' : u'0';
        QCOMPARE(got, enabled);
        if (rights == 0)
            QVERIFY(w.on("Chkok"));
        // For the granted rows cmdadd was on until here, so this also shows that a second call
        // takes back what the first one enabled.
        FormState::SetButtonRight(&w.window, nullptr); // an unreadable answer is the no-row case
        QVERIFY(!w.on("cmdadd"));
    }

    void controlStatusByMode()
    {
        BillWindow w;
        auto* frame = new tav::BoundContainer(&w.window, tav::ControlKind::Frame);
        auto* keptFrame = new tav::BoundContainer(&w.window, tav::ControlKind::Frame);
        keptFrame->setTag(QStringLiteral("Frame"));
        auto* toolbar = new tav::BoundContainer(&w.window, tav::ControlKind::PictureBox);
        auto* chk = new tav::BoundCheck(&w.window);
        chk->setObjectName(QStringLiteral("chkOK"));
        // Disabled beforehand so that the edit pass, which enables the plain frame, proves that
        // the tag "Frame" keeps this one untouched.
        keptFrame->setEnabled(false);

        // Edit mode runs first, then view, on the same widgets, so the second pass must undo the
        // first. Both spellings of the check box stay disabled throughout.
        for (bool view : {false, true}) {
            for (QWidget* c : w.window.findChildren<QWidget*>())
                FormState::SetControlStatus(c, view);
            QCOMPARE(w.on("cmdexit"), view);
            QCOMPARE(w.on("cmdadd"), view);
            QCOMPARE(w.on("cmdsave"), !view);
            QCOMPARE(w.on("cmdcancel"), !view);
            QVERIFY(w.on("cmdExit"));
            QVERIFY(w.on("cmd_exit"));
            QCOMPARE(frame->isEnabled(), !view);
            QVERIFY(!keptFrame->isEnabled());
            QVERIFY(toolbar->isEnabled());
            QVERIFY(!chk->isEnabled());
            QVERIFY(!w.on("Chkok"));
        }
    }

    void tabsFollowCaptions()
    {
        QTabBar tabs;
        FormHelper& fh = SharedFormHelper();
        fh.SetTabStrip(&tabs);
        QWidget a, b, c;
        a.setWindowTitle(QStringLiteral("商品入库"));
        b.setWindowTitle(QStringLiteral("商品入库")); // same caption: shares the tab
        c.setWindowTitle(QStringLiteral("调拨单"));
        // The first caption takes index 0 and the next index 1; showing the first window again
        // only selects its tab.
        fh.Tabshow(&a);
        fh.Tabshow(&c);
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(tabs.currentIndex(), 1);
        fh.Tabshow(&a);
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(tabs.currentIndex(), 0);
        fh.Tabshow(&b);
        QCOMPARE(tabs.count(), 2);

        QWidget other;
        other.setWindowTitle(QStringLiteral("没有标签"));
        fh.RemoveTab(&other);
        QCOMPARE(tabs.count(), 2);
        // The tab goes by caption: removing it for b takes away the one that a opened, and the
        // remaining tab moves to index 0.
        fh.RemoveTab(&b);
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.tabText(0), QStringLiteral("调拨单"));

        QWidget upper;
        upper.setWindowTitle(QStringLiteral("ABC"));
        fh.Tabshow(&upper);
        QWidget lower;
        lower.setWindowTitle(QStringLiteral("abc"));
        fh.Tabshow(&lower); // captions compare with case
        QCOMPARE(tabs.count(), 3);
        // The helper is shared and outlives this test, so it must let go of the local tab bar
        // before that is destroyed.
        fh.SetTabStrip(nullptr);
    }

    void findFormAndUnload()
    {
        QTabBar tabs;
        FormHelper& fh = SharedFormHelper();
        fh.SetTabStrip(&tabs);
        // On the heap because unloading ends in a deferred delete, which a stack object would not
        // survive.
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frmGoodsIn"));
        w->setWindowTitle(QStringLiteral("商品入库"));
        fh.Tabshow(w);
        // Name and caption must both match in full; part of the caption or another case in the
        // name finds nothing.
        QCOMPARE(FormState::FindForm(QStringLiteral("frmGoodsIn"), QStringLiteral("商品入库")), w);
        QVERIFY(!FormState::FindForm(QStringLiteral("frmGoodsIn"), QStringLiteral("入库")));
        QVERIFY(!FormState::FindForm(QStringLiteral("frmgoodsin"), QStringLiteral("商品入库")));

        QPointer<QWidget> guard(w);
        fh.FormUnLoad(w);
        QCOMPARE(tabs.count(), 0);
        // The window still exists here, since its deletion is only posted, yet FindForm must
        // already pass over it.
        QVERIFY(FormState::IsUnloading(w));
        QVERIFY(!FormState::FindForm(QStringLiteral("frmGoodsIn"), QStringLiteral("商品入库")));
        // Delivers the posted deletion now instead of waiting for an event loop; from here w
        // dangles and only the guard may be read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        fh.SetTabStrip(nullptr);
    }

    void allowEndIsAStoredFlag()
    {
        FormHelper& fh = SharedFormHelper();
        QVERIFY(!fh.AllowEnd());
        fh.SetAllowEnd(true);
        QVERIFY(fh.AllowEnd());
        // Puts the shared flag back to the false that the first check of this test relies on.
        fh.SetAllowEnd(false);
    }
};

QTEST_MAIN(TestFormState)
#include "tst_formstate.moc"

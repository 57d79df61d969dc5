// No English word and no field name where the user reads Chinese: every window the program opens by
// name, dressed from the demo database's field dictionary, and every shipped print template show no
// caption, button, header or label made only of ASCII letters, digits and underscores. The few texts
// that are meant so are listed with their reason.
#include "FormRegistry.h"
#include "Grid.h"
#include "GridColumn.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "RegisterWindows.h"
#include "WindowWalk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Texts meant to be read as they are.
const QStringList Deliberate = {
    QStringLiteral("frmAdvanceConditon"), // the advanced condition dialog's title, as its users know it
    QStringLiteral("QQ"), QStringLiteral("MSN"), // the member card's messenger numbers, named as the services are
};

bool identifierOnly(const QString& text)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    const QString t = QString(text).remove(u'&').trimmed();
    return identifier.match(t).hasMatch() && !number.match(t).hasMatch() && !Deliberate.contains(t);
}

// What the user reads in a shown window: its title, labels, buttons, frame titles, tabs and the
// headers of its lists.
QStringList visibleTexts(QWidget* window)
{
    QStringList texts{window->windowTitle()};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->textFormat() != Qt::RichText)
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            texts << box->title();
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        else if (auto* grid = qobject_cast<tav::Grid*>(w))
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (grid->isColumnVisible(c))
                    texts << grid->column(c)->caption();
            }
        else if (auto* table = qobject_cast<QTableView*>(w); table && !qobject_cast<tav::Grid*>(w->parentWidget())) {
            QHeaderView* header = table->horizontalHeader();
            if (!table->model() || header->isHidden())
                continue;
            for (int c = 0; c < table->model()->columnCount(); ++c)
                if (!header->isSectionHidden(c))
                    texts << table->model()->headerData(c, Qt::Horizontal).toString();
        }
    }
    return texts;
}

} // namespace

class TestWindowTexts : public QObject
{
    Q_OBJECT
    QString db;

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        RegisterAllWindows();
    }

    void cleanupTestCase()
    {
        FormRegistry::instance().Clear();
    }

    void everyWindowSpeaksChinese_data()
    {
        QTest::addColumn<QString>("form");
        for (const QString& form : FormRegistry::FormNames())
            if (FormRegistry::instance().IsRegistered(form))
                QTest::addRow("%s", qPrintable(form)) << form;
    }

    void everyWindowSpeaksChinese()
    {
        QFETCH(QString, form);
        // the field-dictionary editor lists the dictionary's own columns by their field names, which
        // are what its administrator edits
        if (form == u"frmFieldName")
            QSKIP("the dictionary editor's columns are field names by design");
        tav::ScopedRecordingDialogs rec;
        QWidget* window = FormRegistry::instance().Window(form);
        QVERIFY2(window, qPrintable(rec->texts().join(u'|')));
        window->resize(1280, 760);
        window->show();
        QCoreApplication::processEvents();
        QStringList english;
        for (const QString& text : visibleTexts(window))
            if (identifierOnly(text))
                english << text;
        window->close();
        QCoreApplication::processEvents();
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", "))));
    }

    // A template's static texts outside its report header print as they are written (the print
    // window translates only the header's through the field dictionary): none may be a field name.
    void everyTemplateSpeaksChinese()
    {
        const QDir folder(QStringLiteral(TAVARO_SOURCE_DIR "/resources/rp"));
        const QStringList files = folder.entryList({QStringLiteral("*.grf")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        QStringList english;
        for (const QString& name : files) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&file);
            QString section;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"section")
                    section = xml.attributes().value(QLatin1String("kind")).toString();
                else if (xml.isEndElement() && xml.name() == u"section")
                    section.clear();
                else if (xml.isStartElement() && xml.name() == u"box" && xml.attributes().value(QLatin1String("kind")) == u"0"
                         && !section.isEmpty() && section != u"reportHeader") {
                    const QString text = xml.attributes().value(QLatin1String("text")).toString();
                    if (identifierOnly(text))
                        english << name + u':' + text;
                }
            }
            QVERIFY2(!xml.hasError(), qPrintable(name + u' ' + xml.errorString()));
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestWindowTexts)
#include "tst_windowtexts.moc"

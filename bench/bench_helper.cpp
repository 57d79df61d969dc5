// Measures Helper's start-up caches:
//  (a) creating the shared Helper (every cache loaded) from a database with the full seed plus a
//      field dictionary of 5,000 rows and 500 messages, against the 150 ms target;
//  (b) caption, format and message look-ups of fields stored in the first rows of that dictionary
//      against fields stored in its last rows, and against a dictionary of about 130 rows: equal
//      costs show hash look-ups; a scan would cost more for late rows and for the large dictionary.

#include "DataAccessor.h"
#include "Helper.h"
#include "TestDb.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using bench::median;
// 100 windows of 45 fields and 500 global fields: 5,000 dictionary rows; 500 messages.
const char* const kFullSize = R"sql(
insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no, visible, must_input, allow_focus, seq_no)
select 'frmB' || w, 'field_' || f, '字段' || f || '号', 'Field ' || f, case when f % 3 = 0 then 'TDBNumber' else 'TDBText' end,
       case when f % 3 = 0 then 'amt' else '' end, -1, (f % 7 = 0)::int * -1, -1, f
  from generate_series(1, 100) w, generate_series(1, 45) f
on conflict do nothing;
insert into tbFieldName (model_no, field_name, chinese_name, control_type, format_no, visible)
select 'global', 'gfield_' || f, '全局字段' || f, 'TDBNumber', 'wgt', -1 from generate_series(1, 500) f
on conflict do nothing;
insert into tbSystemMessage (message_id, message)
select 'bench.msg' || n || '.text', '第{0}号测试消息，内容为{1}。' from generate_series(1, 500) n
on conflict do nothing;
)sql";

// The look-ups of one measurement, drawn before the clock starts so that building the strings
// isn't timed.
struct Keys
{
    std::vector<std::pair<QString, QString>> fields;
    // Runs parallel to fields: nsPerLookup takes its bound from fields and uses the same index
    // here, so both lists must have the same length.
    std::vector<QString> messages;
};

// Fields of windows firstWindow … firstWindow + windows - 1, a few of them missing.
Keys keys(int firstWindow, int windows, int fieldsPerWindow, int messages)
{
    Keys k;
    // The fixed seed makes each call draw the same sequence. Key sets that differ only in
    // firstWindow therefore ask for the same fields and messages, with the windows shifted.
    std::mt19937 rng(42);
    for (int i = 0; i < 2000; ++i) {
        // The 5 extra numbers produce misses: with 45 fields per window f runs from 1 to 50, and
        // 46 to 50 are not in the dictionary, so about a tenth of the field look-ups find no row.
        const int w = firstWindow + int(rng() % windows), f = 1 + int(rng() % (fieldsPerWindow + 5));
        k.fields.emplace_back(QStringLiteral("frmB%1").arg(w), QStringLiteral("field_%1").arg(f));
        // Ten numbers beyond the stored ones are misses too. With 500 messages that is about 2 %
        // of the draws, with 10 messages half of them.
        k.messages.push_back(QStringLiteral("bench.msg%1.text").arg(1 + int(rng() % (messages + 10))));
    }
    return k;
}

// Returns the time for one key, not for one call: a key costs a caption, a format kind, the format
// of that kind and a message.
double nsPerLookup(Helper& h, const Keys& k)
{
    std::vector<double> runs;
    for (int rep = 0; rep < 7; ++rep) {
        QElapsedTimer t;
        t.start();
        // Adding up the lengths, and testing the sum after the clock is read, gives the results a
        // use, so the compiler can't drop the look-ups.
        std::size_t sink = 0;
        for (int pass = 0; pass < 50; ++pass)
            for (std::size_t i = 0; i < k.fields.size(); ++i) {
                sink += h.GetWordChinese(k.fields[i].first, k.fields[i].second).size();
                sink += h.GetFromatString(h.GetFormatType(k.fields[i].first, k.fields[i].second)).size();
                sink += h.GetMessage(k.messages[i]).size();
            }
        // With 2,000 keys and 50 passes the elapsed time is divided by 100,000.
        runs.push_back(double(t.nsecsElapsed()) / (50.0 * k.fields.size()));
        if (sink == 0)
            std::printf("?");
    }
    return median(runs);
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString db = testdb::createDatabase();
    QString err;
    if (!testdb::superScript(db, QString::fromUtf8(kFullSize), &err)) {
        std::fprintf(stderr, "seed: %s\n", qPrintable(err));
        return 1;
    }
    const auto counts =
        testdb::superExec(db, QStringLiteral("select (select count(*) from tbFieldName)::int, "
                                             "(select count(*) from tbSystemMessage)::int, "
                                             "(select count(*) from tbModel)::int"));
    // Must follow the seeding and precede the first SharedHelper, which fills its caches from this
    // database as it is created.
    testdb::connectShared(db);

    // (a)
    for (int i = 0; i < 3; ++i) { // warm the pool and the server's caches
        ReleaseSharedHelper();
        SharedHelper();
    }
    std::vector<double> loads;
    for (int i = 0; i < 15; ++i) {
        // The old helper is released before the clock starts, so the figure holds the creation
        // alone. Without the release there would be nothing to create.
        ReleaseSharedHelper();
        QElapsedTimer t;
        t.start();
        SharedHelper();
        loads.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf(
        "(a) Helper creation with %d dictionary rows, %d messages, %d modules: median %.1f ms, worst %.1f ms "
        "(target < 150 ms)\n",
        counts.rows->value(0, 0).toInt(), counts.rows->value(0, 1).toInt(), counts.rows->value(0, 2).toInt(),
        median(loads), *std::max_element(loads.begin(), loads.end()));

    // where the time goes: the statements alone, read into record sets
    auto statementMs = [](const char* sql) {
        std::vector<double> v;
        for (int i = 0; i < 9; ++i) {
            QElapsedTimer t;
            t.start();
            SharedDataAccessor()->Execute(QString::fromLatin1(sql), false);
            v.push_back(t.nsecsElapsed() / 1e6);
        }
        return median(v);
    };
    // The last round of (a) left a helper in place, so SharedHelper inside the timed part just
    // hands it over and the reload makes up the figure.
    auto memberMs = [](auto member) {
        std::vector<double> v;
        for (int i = 0; i < 9; ++i) {
            QElapsedTimer t;
            t.start();
            member(SharedHelper());
            v.push_back(t.nsecsElapsed() / 1e6);
        }
        return median(v);
    };
    // The timings run as arguments of printf, in an order C++ leaves open; this does no harm,
    // since each one stands by itself.
    std::printf("    statements alone: dictionary %.1f ms, messages %.1f ms, modules %.1f ms\n",
                statementMs("select  * from tbFieldName"), statementMs("select  * from tbSystemMessage"),
                statementMs("select * from tbModel"));
    std::printf(
        "    reload members: RefreshFieldName %.1f ms, RefreshMessage %.1f ms, RefreshFormat %.1f ms\n",
        memberMs([](Helper& h) { h.RefreshFieldName(); }), memberMs([](Helper& h) { h.RefreshMessage(); }),
        memberMs([](Helper& h) { h.RefreshFormat(); }));

    // (b)
    const double early = nsPerLookup(SharedHelper(), keys(1, 2, 45, 500));
    // Windows 99 and 100 with the draws used for windows 1 and 2, so the place in the dictionary
    // is what differs between the two figures.
    const double late = nsPerLookup(SharedHelper(), keys(99, 2, 45, 500));
    // AND binds tighter than OR: the bench windows other than frmB1 and frmB2 go, and so do the
    // global gfield rows. The 90 rows of the two windows stay beside the seed's own.
    testdb::superExec(
        db, QStringLiteral("delete from tbFieldName where model_no like 'frmB%' and model_no not in "
                           "('frmB1', 'frmB2') or field_name like 'gfield_%'"));
    // The pattern keeps messages 1 to 10: bench.msg10.text stays, bench.msg11.text goes. Messages
    // with other names aren't touched.
    testdb::superExec(db, QStringLiteral("delete from tbSystemMessage where message_id like 'bench.msg%' and "
                                         "message_id !~ '^bench[.]msg([1-9]|10)[.]text$'"));
    const int smallRows = testdb::superExec(db, QStringLiteral("select count(*)::int from tbFieldName"))
                              .rows->value(0, 0)
                              .toInt();
    // Needed after the deletes: the helper still holds the large caches, and the next SharedHelper
    // has to load the reduced tables.
    ReleaseSharedHelper();
    const double small = nsPerLookup(SharedHelper(), keys(1, 2, 45, 10));
    std::printf("(b) caption + format kind + format + message per field, 5,000+ rows: %.0f ns for fields in "
                "the first rows, "
                "%.0f ns for fields in the last rows (ratio %.2f; a scan would grow about 50x)\n",
                early, late, late / early);
    // The factor in the text is a whole-number division, for example 5000 / 130 = 38; the max
    // keeps an empty table from dividing by zero.
    std::printf(
        "    the same with %d rows: %.0f ns (5,000+ rows / %d rows: %.2f; a scan would grow about %dx)\n",
        smallRows, small, smallRows, early / small, 5000 / std::max(smallRows, 1));
    ReleaseSharedHelper();
    return 0;
}

// The shop-structure tree of 50 departments with 10 counters each and 10 trays in every counter
// (5,550 nodes): filled from one statement per table, as the window does (target under 300 ms), and,
// for comparison, from one statement per node that may have children.

#include "BenchSupport.h"
#include "DataAccessor.h"
#include "DeptTree.h"

#include <QApplication>
#include <QTreeWidget>
#include <cstdio>

namespace {

// Numbers grow by two digits per step: shop 7 goes to level 7 % 5 + 2 = 4, so it is D010407, its
// third counter is D01040703 and that counter's fifth tray D0104070305. lpad also cuts longer
// text, so the shop count must stay below 100: shops 10 and 100 would both become D010210. D010101
// gets no counters here.
QString fixture()
{
    return QStringLiteral(R"SQL(
set role tavaro_owner;
insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no)
select 'D01' || lpad(l::text, 2, '0'), '级别' || l, 'D01', l + 1 from generate_series(2, 6) l;
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no)
select 'D01' || lpad((d % 5 + 2)::text, 2, '0') || lpad(d::text, 2, '0'), '门店' || d,
       'D01' || lpad((d % 5 + 2)::text, 2, '0'), 'D01', d
  from generate_series(1, %1) d;
insert into tbStoreBox (no, name, parent_no, seq_no, kind)
select d.dept_no || lpad(c::text, 2, '0'), '柜台' || c, d.dept_no, c, 0
  from tbDept d, generate_series(1, 10) c where d.dept_no <> 'D010101';
insert into tbStoreBox (no, name, parent_no, seq_no, kind)
select b.no || lpad(t::text, 2, '0'), '托盘' || t, b.no, t, 1
  from tbStoreBox b, generate_series(1, 10) t where b.kind = 0;
analyze tbDeptLevel; analyze tbDept; analyze tbStoreBox;
)SQL")
        .arg(bench::size(50, 5)); // shops (the quick run: 5)
}

// The column names are passed in because levels and boxes use different ones. A null record set
// gives an empty list.
QList<depttree::Node> nodes(const tav::RecordSetPtr& rs, const char* key, const char* name)
{
    QList<depttree::Node> out;
    for (int r = 0; rs && r < rs->count(); ++r)
        out.append({rs->value(r, QString::fromLatin1(key)).toString(), rs->value(r, QString::fromLatin1(name)).toString()});
    return out;
}

// The rows read with one statement per node that may have children.
depttree::Rows perNodeRows()
{
    const auto dao = SharedDataAccessor();
    depttree::Rows rows;
    // Held in a std::function captured by reference so that the lambda can call itself. The
    // recursion ends at a level without children, which still costs a statement and stores an
    // empty list. The map keys are stored in lower case.
    std::function<void(const QString&)> levels = [&](const QString& parent) {
        const auto children = nodes(dao->Execute(QStringLiteral("select * from tbDeptLevel where parent_level_no = $1 "
                                                                "order by seq_no"),
                                                 false, {parent}),
                                    "level_no", "level_name");
        rows.levelsOf[parent.toLower()] = children;
        for (const depttree::Node& n : children)
            levels(n.key);
    };
    // Goes down through counters and trays in the same way. Trays are asked for children too, so
    // one generated shop takes 1 + 10 + 100 = 111 statements.
    std::function<void(const QString&)> boxes = [&](const QString& parent) {
        const auto children = nodes(
            dao->Execute(QStringLiteral("select * from tbStoreBox where parent_no = $1 order by seq_no"), false, {parent}),
            "no", "name");
        rows.boxesOf[parent.toLower()] = children;
        for (const depttree::Node& n : children)
            boxes(n.key);
    };
    levels(depttree::RootKey);
    // Departments come from one statement, unlike the other two tables; the boxes recursion then
    // starts once for each of them.
    const tav::RecordSetPtr depts = dao->Execute(QStringLiteral("select * from tbDept"), false);
    for (int r = 0; depts && r < depts->count(); ++r) {
        const QString key = depts->value(r, QStringLiteral("dept_no")).toString();
        rows.depts.append({key, depts->value(r, QStringLiteral("dept_name")).toString(),
                           depts->value(r, QStringLiteral("dept_level")).toString()});
        boxes(key);
    }
    return rows;
}

} // namespace

int main(int argc, char* argv[])
{
    // The QTreeWidget below can be created only after a QApplication exists.
    QApplication app(argc, argv);
    QString db;
    if (bench::openBenchDatabase(fixture(), &db).isEmpty())
        return 1;
    QTreeWidget tree;
    int count = 0;
    // A sample covers the read, the build and the walk that counts the items. count starts again
    // at zero in every run, so after fill returns it holds the size of one tree and has to be
    // printed before the next fill changes it.
    const auto fill = [&](const std::function<depttree::Rows()>& read) {
        return bench::medianMs(bench::size(5, 1), [&](int) {
            depttree::Build(&tree, QStringLiteral("公司"), read());
            count = 0;
            for (QTreeWidgetItemIterator it(&tree); *it; ++it)
                ++count;
        });
    };
    // A failed read falls back to empty Rows, which would show as a small node count in the
    // printed line.
    const double perTable = fill([] { return depttree::ReadServerRows().value_or(depttree::Rows{}); });
    std::printf("tree of %d nodes, one statement per table: %.1f ms (target < 300 ms)\n", count, perTable);
    const double perNode = fill(&perNodeRows);
    std::printf("tree of %d nodes, one statement per node with children: %.1f ms\n", count, perNode);
    return 0;
}

/*
 * Reads levels and departments with one statement each and returns them as two flat lists, leaving
 * the tree to the caller. A row's parent holds the key of the level it hangs under.
 */
#include "StructureRows.h"

#include "DataAccessor.h"

namespace structurerows {

namespace {

QList<Row> rowsOf(const tav::RecordSet& rs, const QString& key, const QString& name, const QString& parent)
{
    // Keys and parents are trimmed alike, so padding in a table cannot keep a child from matching
    // its level.
    QList<Row> rows;
    rows.reserve(rs.count());
    for (int r = 0; r < rs.count(); ++r)
        rows.append({rs.value(r, key).toString().trimmed(), rs.value(r, name).toString().trimmed(),
                     rs.value(r, parent).toString().trimmed()});
    return rows;
}

} // namespace

std::optional<LevelsAndDepts> Read()
{
    const auto dao = SharedDataAccessor();
    // The number after seq_no settles the order of rows that share a seq_no.
    const tav::RecordSetPtr levels = dao->Execute(
        QStringLiteral(
            "select level_no, level_name, parent_level_no from tbDeptLevel order by seq_no, level_no"),
        false);
    const tav::RecordSetPtr depts =
        levels
            ? dao->Execute(QStringLiteral(
                               "select dept_no, dept_name, dept_level from tbDept order by seq_no, dept_no"),
                           false)
            : nullptr;
    // The second statement runs only when the first succeeded, so this one test also guarantees
    // that levels can be dereferenced below.
    if (!depts)
        return std::nullopt;
    return LevelsAndDepts{
        rowsOf(*levels, QStringLiteral("level_no"), QStringLiteral("level_name"),
               QStringLiteral("parent_level_no")),
        rowsOf(*depts, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("dept_level"))};
}

} // namespace structurerows

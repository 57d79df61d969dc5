/*
 * Replaces the tails of prices by sections and rules read from the server. A value goes through
 * Calculate to GetSection, which looks among the sections already kept and otherwise has
 * CreateSection ask the server and keep the answer. AdjustMantissInGrid sends the filled cells of
 * a column along the same path, with inPass_ switching on the list of misses and the limit of one
 * failure message. What is kept belongs to one login, so a changed session token empties it before
 * the lookup. The section pointers handed around point into sections_ and end with Reset.
 */
#include "MantissaHelper.h"

#include "CMantissaSection.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "ServerDataConnection.h"
#include "SetData.h"

#include <QStringList>

namespace {

const QString InitializeFailure = QStringLiteral("Mantissa.Rule.InitializeFailure");

// The optional is passed on as it comes, so each caller decides what an absent number means: a
// section cannot do without its bounds, a rule can.
std::optional<tav::Decimal> mantissaField(const tav::RecordSetPtr& rs, int row, const QString& field)
{
    return tav::toDecimal(rs->value(row, field));
}

} // namespace

MantissaHelper::MantissaHelper() = default;
MantissaHelper::~MantissaHelper() = default;

MantissaHelper& SharedMantissaHelper()
{
    static MantissaHelper engine;
    return engine;
}

// Destroys the sections, so a pointer obtained from GetSection must not be used after this call.
// The misses go too, because they are answers from the same settings.
void MantissaHelper::Reset()
{
    sections_.clear();
    misses_.clear();
}

tav::Decimal MantissaHelper::Calculate(const tav::Decimal& value)
{
    // Zero leaves before the login check and the lookup, so it never costs a question to the
    // server.
    if (value.isZero())
        return value;
    const CMantissaSection* section = GetSection(value);
    // the aims come with the server's four decimals; the price keeps only the places it needs
    return section ? section->Adjust(value).normalized() : value;
}

const CMantissaSection* MantissaHelper::GetSection(const tav::Decimal& value)
{
    // Sections found for another login may belong to another department's setting.
    const QString token = ServerDataConnection::SessionToken();
    // Checked for each value that gets here, so a new login takes effect with the next value. The
    // old sections have to go before FindSection could return one of them.
    if (token != sessionToken_) {
        Reset();
        sessionToken_ = token;
    }
    if (const CMantissaSection* kept = FindSection(value))
        return kept;
    // Misses count only within a grid pass. Outside one, a value without a section is asked again
    // each time, so a section added on the server is found.
    if (inPass_ && misses_.count(value))
        return nullptr;
    const CMantissaSection* found = CreateSection(value);
    // A null from a failed load is remembered like a plain "no section": 200 cells of 9.99 ask
    // once, while 9.98 in the same column is still asked for itself.
    if (!found && inPass_)
        misses_.insert(value);
    return found;
}

const CMantissaSection* MantissaHelper::FindSection(const tav::Decimal& value) const
{
    // The first kept section that holds the value wins, in the order they were found. The vector
    // owns them through unique_ptr, so its growth does not move the sections themselves.
    for (const auto& section : sections_) {
        if (section->IsContains(value))
            return section.get();
    }
    return nullptr;
}

// Asks in two steps, first for the section around the value, then for the rules under its id. A
// null result means that the value stays as it is, whether no section exists or loading failed.
const CMantissaSection* MantissaHelper::CreateSection(const tav::Decimal& value)
{
    Helper& helper = SharedHelper();
    ++serverCalls_;
    const DataSetPtr answer = helper.ExecuteQuery(
        QStringLiteral("sp_MantissaSettingSection_get"),
        {QStringLiteral("OPERATOR"), OperatorNo(), QStringLiteral("value"), value.toVariant()});
    if (!answer) {
        // The server refused the question (an unreachable server was told already): the value stays.
        if (tav::Err::pending())
            ReportFailure(tav::Err::current().description);
        tav::Err::clear();
        return nullptr;
    }
    const tav::RecordSetPtr row = answer->GetResult(QStringLiteral("result"));
    if (!row || row->count() == 0) {
        tav::Err::clear();
        return nullptr; // no section holds the value: it stays as it is
    }
    const QString id = row->value(0, QStringLiteral("section_id")).toString().trimmed();
    const auto begin = mantissaField(row, 0, QStringLiteral("section_begin"));
    const auto end = mantissaField(row, 0, QStringLiteral("section_end"));
    const auto digital = mantissaField(row, 0, QStringLiteral("digital"));
    // The scale test accepts only a whole number of digits: 2.0000 normalizes to 2 and passes, 2.5
    // is refused. This makes the later conversion to int64 lossless.
    if (id.isEmpty() || !begin || !end || !digital || digital->normalized().scale() != 0) {
        ReportInitializeFailure();
        return nullptr;
    }

    ++serverCalls_;
    const DataSetPtr rulesAnswer =
        helper.ExecuteQuery(QStringLiteral("sp_MantissaSettingRule_get"), {QStringLiteral("KEYVALUE"), id});
    const tav::RecordSetPtr rules = rulesAnswer ? rulesAnswer->GetResult(QStringLiteral("result")) : nullptr;
    // Only a missing record set is a failure here. One with no rows goes on with an empty list,
    // and IsValid judges the section built from it.
    if (!rules) {
        ReportInitializeFailure();
        return nullptr;
    }
    std::vector<MantissaRule> list;
    list.reserve(size_t(rules->count()));
    for (int r = 0; r < rules->count(); ++r) {
        const auto aim = mantissaField(rules, r, QStringLiteral("aim_num"));
        if (!aim)
            continue; // a rule that replaces with nothing replaces nothing
        // The bounds of a rule stay optional and are handed to the section even when absent; only
        // the aim is required.
        list.push_back({mantissaField(rules, r, QStringLiteral("num_begin")),
                        mantissaField(rules, r, QStringLiteral("num_end")), *aim});
    }
    auto section =
        std::make_unique<CMantissaSection>(id, *begin, *end, int(digital->toInt64()), std::move(list));
    if (!section->IsValid()) {
        ReportInitializeFailure();
        return nullptr;
    }
    // The server answers only a section that holds the value; one that does not is no section for it.
    if (!section->IsContains(value))
        return nullptr;
    // Ids are compared without regard to case, so sections_ holds one entry per id. The entry
    // already kept wins and the one just built is dropped.
    for (const auto& kept : sections_) {
        if (kept->SectionId().compare(id, Qt::CaseInsensitive) == 0)
            return kept.get();
    }
    sections_.push_back(std::move(section));
    return sections_.back().get();
}

void MantissaHelper::ReportInitializeFailure()
{
    ReportFailure(SharedHelper().BuildMessage(InitializeFailure));
}

void MantissaHelper::ReportFailure(const QString& text)
{
    tav::Err::clear();
    // Outside a pass every failure is shown. The flag is read only during a pass, and the pass
    // clears it at its start.
    if (inPass_ && failureShown_)
        return;
    failureShown_ = true;
    SetData::ShowErrorDescription(text);
}

void MantissaHelper::AdjustMantissInGrid(tav::Grid& grid, const QString& columnName)
{
    // The loop reads the model, so a value still being typed has to be committed first.
    grid.commitEdit();
    const int column = grid.columnIndex(columnName);
    if (column < 0) {
        SetData::ShowErrorDescription(QStringLiteral("表格中没有列 %1。").arg(columnName));
        return;
    }
    inPass_ = true;
    failureShown_ = false;
    misses_.clear();
    QStringList badRows;
    tav::GridModel& model = *grid.model();
    {
        // The inner braces end the batch before the pass is closed and the grid is updated.
        tav::GridModel::Batch batch(model);
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.isBlank(row, column))
                continue; // the entry row and lines without a price stay empty
            const std::optional<tav::Decimal> value = model.number(row, column);
            if (!value) {
                // Rows are counted from 0 here and from 1 in the message: rows 0 and 4 are named
                // as 1 and 5.
                badRows << QString::number(row + 1);
                continue;
            }
            const tav::Decimal adjusted = Calculate(*value);
            // Cells whose value does not change are not written.
            if (adjusted != *value)
                model.setNumber(row, column, adjusted);
        }
    }
    inPass_ = false;
    misses_.clear();
    grid.update();
    if (!badRows.isEmpty())
        SharedHelper().ShowErrorMessage(QStringLiteral("Mantissa.Adjust.badCells"),
                                        {badRows.join(QStringLiteral("、"))});
}

#include "GoodsInSerNo.h"

#include "DataAccessor.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "StockManage.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString kSerNoGoodsId = QStringLiteral("goods_id");
const QString kSerNoSerial = QStringLiteral("ser_no");
const QString kSerNoLineKey = QStringLiteral("unique_id");
const QString kSerNoQty = QStringLiteral("qty");
const QString kSerNoStockManage = QStringLiteral("stock_manage_no");

bool serNoCellBlank(const tav::GridModel& m, int row, int column)
{
    return column < 0 || m.isBlank(row, column);
}

} // namespace

QString GoodsInSerNo::RowPrefix(const QString& templ, const QStringList& fields, const tav::GridModel& rows,
                                int row)
{
    if (fields.isEmpty() || fields.first().isEmpty())
        return templ;

    // The names that are columns, each with its "[name]" token, in the order of the list: where two
    // tokens start at the same place the earlier name wins, as a replacement in list order would.
    struct Token { QString text; int column; };
    std::vector<Token> tokens;
    for (const QString& name : fields) {
        const int column = rows.columnIndex(name);
        if (column >= 0)
            tokens.push_back({QLatin1Char('[') + name + QLatin1Char(']'), column});
    }
    if (tokens.empty())
        return templ;

    // One pass from left to right: text put in for a token is never searched again, so a value that
    // itself reads "[x]" stays as it is.
    QString out;
    out.reserve(templ.size() + 16);
    qsizetype i = 0;
    while (i < templ.size()) {
        if (templ.at(i) == u'[') {
            const QStringView rest = QStringView(templ).mid(i);
            const auto hit = std::find_if(tokens.begin(), tokens.end(),
                                          [&](const Token& t) { return rest.startsWith(t.text); });
            if (hit != tokens.end()) {
                out += rows.text(row, hit->column).trimmed();
                i += hit->text.size();
                continue;
            }
        }
        out += templ.at(i);
        ++i;
    }
    return out;
}

GoodsInSerNo::Template GoodsInSerNo::CurrentTemplate()
{
    Helper& helper = SharedHelper();
    Template t;
    t.fields = helper.GetSerPrefixFields();
    t.length = helper.GetSerLengh();
    // read last, so that its date parts are those of the moment the lines are numbered
    t.prefix = helper.GetSerPrefix();
    return t;
}

void GoodsInSerNo::CreateSerialNumbers(tav::Grid& grid)
{
    tav::GridModel& m = *grid.model();
    const int goodsId = m.columnIndex(kSerNoGoodsId);
    const int serNo = m.columnIndex(kSerNoSerial);
    const int uniqueId = m.columnIndex(kSerNoLineKey);
    if (goodsId < 0)
        return;

    // The Helper first: creating it loads its caches over the shared connection and closes it again.
    Helper& helper = SharedHelper();
    const Template templ = CurrentTemplate();

    auto da = SharedDataAccessor();
    // The numbering calls need the connection open; when it cannot be opened each call fails and
    // reports it, and its line keeps an empty serial for the line checks to name.
    da->OpenConnection();

    {
        tav::GridModel::Batch batch(m);
        for (int row = 0; row < m.rowCount(); ++row) {
            if (serNoCellBlank(m, row, goodsId))
                continue;
            if (uniqueId >= 0 && serNoCellBlank(m, row, uniqueId))
                m.setText(row, uniqueId, helper.GetGUID());
            if (serNo >= 0 && serNoCellBlank(m, row, serNo)) {
                const QString number =
                    helper.CreateUniqueNo(QStringLiteral("SerNo"), templ.RowPrefix(m, row), templ.length);
                if (!number.isEmpty())
                    m.setText(row, serNo, number);
            }
        }
    }

    da->CloseConnection();
}

void GoodsInSerNo::DefaultLineQuantities(tav::Grid& grid)
{
    tav::GridModel& m = *grid.model();
    const int goodsId = m.columnIndex(kSerNoGoodsId);
    const int qty = m.columnIndex(kSerNoQty);
    const int manage = m.columnIndex(kSerNoStockManage);
    if (goodsId < 0 || qty < 0)
        return;

    tav::GridModel::Batch batch(m);
    for (int row = 0; row < m.rowCount(); ++row) {
        if (serNoCellBlank(m, row, goodsId) || !serNoCellBlank(m, row, qty))
            continue;
        // A mode never filled counts as 0 (by quantity). A cell holding text that is no code cannot
        // say whether the line is kept by weight, so its quantity is left for the line checks.
        std::optional<int> code = 0;
        if (manage >= 0 && !m.isBlank(row, manage))
            code = StockManage::Code(m.text(row, manage));
        if (code && !StockManage::ByWeight(*code))
            m.setNumber(row, qty, tav::Decimal(1));
    }
}

#pragma once
// The rows of an outsourced-processing import: the 83 columns of the import grid, the look-up pass
// that finds each row's catalogue item and materials and gives pieces and material rows their
// identifiers, and the serial step.
//
// Each look-up keeps its last answer, so a run of rows with the same goods id or material number
// asks the server once. A row with an empty material number asks nothing and takes no status from
// another row's answer. Blank rows (no piece number and no goods id) are no pieces: they get no
// identifiers and are never stored.

#include "RecordSet.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tav {
class Grid;
}

class EntrustImportRows
{
public:
    using GoodsQuery = std::function<tav::RecordSetPtr(const QString& goodsId)>;
    using MaterialQuery = std::function<tav::RecordSetPtr(const QString& number, const QString& type)>;

    // The queries of the shared Helper (catalogue silent, materials with their message).
    EntrustImportRows();
    EntrustImportRows(GoodsQuery goods, MaterialQuery material);

    static const QStringList& Columns();
    static const QStringList& NumericColumns();
    static void AddColumns(tav::Grid& grid);
    static bool IsPieceRow(const tav::Grid& grid, int row);

    // The look-up pass over every row of the grid, with the progress window.
    void RefreshRowInfo(tav::Grid& grid);
    // Serial numbers by the receipt's template for rows with a goods id and no serial, then quantity 1
    // for rows with a goods id, no quantity and goods not kept by weight.
    static void CreateSerials(tav::Grid& grid);
    // Removes the blank rows, so that only pieces are stored.
    static void DropBlankRows(tav::Grid& grid);

    int QueryCount() const { return queries_; }

private:
    struct Cache
    {
        bool asked = false;
        QString key;
        tav::RecordSetPtr answer;
    };
    std::optional<bool> Material(Cache& cache, const QString& number, const QString& type);

    GoodsQuery goods_;
    MaterialQuery material_;
    Cache goodsCache_, metalCache_, stoneCache_;
    int queries_ = 0;
};

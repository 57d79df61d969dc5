#pragma once
// The outsourced-processing import: a factory's sheet of finished pieces with the materials and
// labour that went into each, read into a grid, looked up, given identifiers and serial numbers,
// stored on the server as one batch and handed to the open goods receipt, whose lines it replaces.

#include <QWidget>
#include <memory>

namespace tav {
class Grid;
}

class frmEntrustInImport : public QWidget
{
    Q_OBJECT

public:
    explicit frmEntrustInImport(QWidget* parent = nullptr);
    ~frmEntrustInImport() override;

    tav::Grid* listGrid() const;

    // The steps behind the buttons; the import without its questions for tests and the bench.
    void Import();
    void ImportFile(const QString& fileName, const QString& sheetName);
    void CreateSerials();
    // Stores the batch and hands it to the receipt; false when nothing was handed back.
    bool SaveMaterial();
    int QueryCount() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

#pragma once
// The coupon of a retail sale line: the cashier types a coupon number, the dialog looks it up for the
// sale's shop and day, refuses a coupon that does not exist or has expired, a single-use coupon on
// another line of the bill and a coupon spent on a checked sale, asks before taking one that stands
// on an unchecked sale, and shows its face value. OK writes the coupon into the current goods line and
// has the sale recompute it.

#include <QDate>
#include <QDialog>
#include <QPointer>

#include <optional>

namespace tav {
class BoundNumber;
class BoundText;
class Grid;
} // namespace tav

class frmGoodsSaleCash : public QDialog
{
    Q_OBJECT

public:
    explicit frmGoodsSaleCash(QWidget* parent = nullptr);
    ~frmGoodsSaleCash() override;

    // The one dialog the program's sales use.
    static frmGoodsSaleCash& Instance();

    // Keeps the sale's goods grid, shop and sale date and shows the dialog modally; refuses (12002)
    // while the grid takes no edits.
    Q_INVOKABLE void ShowForm(tav::Grid* grid, const QString& dept_no, const QDate& bill_Date);

    enum class Verdict { Usable, Empty, Refused, Failed };
    // Checks the typed coupon and fills or empties the two fields.
    Verdict VerifyCashNo(const QString& cashNo);
    // True when the coupon is refused: unknown or expired (13001), or single-use and on another line of
    // the bill ("main.singlecashNo.remainExit"); nullopt when the look-up failed.
    std::optional<bool> CheckCashNoDuplice(const QString& cashNo);
    // OK: a usable coupon, or an empty number, goes into the current line; a refused coupon or a failed
    // look-up writes nothing and the dialog stays open. True when written.
    bool Confirm();

    tav::BoundText* NumberField() const { return number_; }
    tav::BoundNumber* ValueField() const { return value_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Clear();

    QPointer<tav::Grid> grid_;
    QString dept_;
    QDate date_;
    tav::BoundText* number_ = nullptr;
    tav::BoundNumber* value_ = nullptr;
};

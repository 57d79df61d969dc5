#include "frmSerFilter.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundLabel.h"
#include "BoundText.h"
#include "ErrorState.h"
#include "FieldFlowLayout.h"
#include "FormHelper.h"
#include "Grid.h"
#include "Helper.h"
#include "HelperWindow.h"
#include "StockPick.h"
#include "StoreBoxCombos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QPointer<frmSerFilter>& serFilterInstance()
{
    static QPointer<frmSerFilter> p;
    return p;
}

// The grid's key: its serial column, or the material code column of a material grid.
QString serFilterKeyColumn(const tav::Grid* grid)
{
    for (const char* c : {"ser_no", "metalmtr_no", "stonemtr_no"})
        if (grid->columnIndex(QString::fromLatin1(c)) >= 0)
            return QString::fromLatin1(c);
    return QStringLiteral("ser_no");
}

} // namespace

frmSerFilter::frmSerFilter() : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSerFilter"));
    setWindowTitle(QStringLiteral("条码筛选"));
    // Closing only hides the one dialog; it goes when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);

    auto* outer = new QVBoxLayout(this);
    auto* body = new tav::BoundContainer(this, tav::ControlKind::C1Elastic);
    body->setObjectName(QStringLiteral("C1Elastic1"));
    auto* flow = new tav::FieldFlowLayout(body);
    auto text = [this, body, flow](int index, const char* field) {
        auto* t = tav::createEntry<tav::BoundText>(body, "txtData", index, QString::fromLatin1(field));
        texts_.resize(std::max<qsizetype>(texts_.size(), index + 1));
        texts_[index] = t;
        flow->addPair(new tav::BoundLabel(QString::fromLatin1(field), body), t);
        return t;
    };
    auto combo = [body, flow](int index, const char* field, const char* list) {
        auto* c = tav::createEntry<tav::BoundCombo>(body, "tcbData", index, QString::fromLatin1(field));
        c->setLayoutName(QString::fromLatin1(list));
        flow->addPair(new tav::BoundLabel(QString::fromLatin1(field), body), c);
        return c;
    };
    // In the order the procedure's parameters are passed.
    text(0, "bill_no");
    text(1, "begin_ser_no");
    text(2, "end_ser_no");
    store_ = combo(0, "store_no", "store_name");
    box_ = combo(1, "box_no", "box_name");
    text(4, "goods_name");
    // The bill's department: what the filter searches is the caller's own stock.
    text(3, "dept_no")->setReadOnly(true);
    outer->addWidget(body);

    auto* buttons = new QHBoxLayout;
    auto* ok = tav::BoundButton::create(this, "cmdOK", QStringLiteral("确定"));
    auto* clear = tav::BoundButton::create(this, "cmdClear", QStringLiteral("清除"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(clear);
    outer->addLayout(buttons);
    connect(ok, &QAbstractButton::clicked, this, [this] { OK(); });
    connect(clear, &QAbstractButton::clicked, this, [this] { Clear(); });
    new StoreBoxCombos(store_, box_, [this] { return deptNo_; }, this);

    SharedFormHelper().FormatForm(this, false);
    resize(560, 220);
}

frmSerFilter::~frmSerFilter() = default;

frmSerFilter& frmSerFilter::Instance()
{
    QPointer<frmSerFilter>& p = serFilterInstance();
    if (!p)
        p = new frmSerFilter;
    return *p;
}

tav::BoundText* frmSerFilter::Text(int index) const
{
    return texts_.value(index);
}

tav::BoundCombo* frmSerFilter::Combo(int index) const
{
    return index == 0 ? store_ : index == 1 ? box_ : nullptr;
}

void frmSerFilter::ShowForm(tav::Grid* grid, const QString& dept_no, const QString& store_no, const QString& box_no,
                            const QString& goods_id_type)
{
    Q_UNUSED(goods_id_type);
    target_ = PickTarget(grid);
    deptNo_ = dept_no.trimmed();
    if (!target_.Accepts())
        return;
    // A caller that goes away leaves the dialog with nothing to fill.
    connect(grid, &QObject::destroyed, this, &QWidget::hide, Qt::UniqueConnection);
    Helper& h = SharedHelper();
    h.GetStore(store_, deptNo_);
    store_->setLocked(!store_no.trimmed().isEmpty());
    if (!store_no.trimmed().isEmpty())
        h.SetComboText(store_, store_no.trimmed());
    box_->setLocked(!box_no.trimmed().isEmpty());
    if (!box_no.trimmed().isEmpty()) {
        h.GetBox(box_, deptNo_, store_no.trimmed());
        h.SetComboText(box_, box_no.trimmed());
    }
    texts_[3]->setText(deptNo_);
    // over the bill it serves, with the keyboard in it; Esc closes it and the bill takes the keyboard back
    tav::showHelperWindow(this, grid);
}

void frmSerFilter::OK()
{
    if (!target_.Accepts())
        return;
    Helper& h = SharedHelper();
    const tav::RecordSetPtr rows = h.ExecuteQueryWithForm(QStringLiteral("sp_SerFilter_Get"), this, QString());
    tav::Err::clear();
    if (!rows || rows->isEmpty()) {
        h.ShowMessage(QStringLiteral("main.goods.noRecord"));
        return;
    }
    tav::Grid* grid = target_.grid();
    const QString key = serFilterKeyColumn(grid);
    // The lines already taken stay as they are, and no piece comes twice; a lot comes with its costs.
    const tav::RecordSetPtr fresh = PickRows::Without(rows, key, target_.Codes(key));
    StockPick::ShareCostsOfPlaces(*fresh);
    target_.Append(fresh, key);
}

void frmSerFilter::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    QWidget::changeEvent(event);
}

void frmSerFilter::Clear()
{
    SharedFormHelper().ClearControlsOnContainer(this, QStringLiteral("C1Elastic1"));
    // The department is the bill's: a cleared filter still searches that department only.
    texts_[3]->setText(deptNo_);
}

#include "moc_frmSerFilter.cpp"

/*
 * Lays out three labels, then fills them from the rows of one stored procedure. The query runs
 * inside the constructor, so the window cannot show before it returns. If it fails, the built-in
 * product name and an empty company name remain, and the third label gives the error. The company
 * name also becomes the shared message title, which frmDept passes to its tree.
 */
#include "StartWindow.h"

#include "DataAccessor.h"
#include "SetData.h"

#include <QLabel>
#include <QVBoxLayout>

struct StartWindow::Private
{
    QLabel* product = nullptr;
    QLabel* company = nullptr;
    QLabel* state = nullptr;
};

StartWindow::StartWindow(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("StartWindow"));
    auto* layout = new QVBoxLayout(this);
    d->product = new QLabel(this);
    d->company = new QLabel(this);
    d->state = new QLabel(this);
    QFont big = d->product->font();
    big.setPointSize(big.pointSize() + 8);
    d->product->setFont(big);
    layout->addWidget(d->product);
    layout->addWidget(d->company);
    layout->addWidget(d->state);
    layout->addStretch();

    QString productName = QStringLiteral("Tavaro");
    QString companyName;
    auto da = SharedDataAccessor();
    const auto params = da->ExecuteProcedureOnly(QStringLiteral("sp_params_query"), {});
    if (params) {
        // A negative row means the key is absent, and the default set above stays.
        const int row = params->find(QStringLiteral("key_id"), QStringLiteral("companyName"));
        if (row >= 0)
            companyName = params->value(row, QStringLiteral("key_value")).toString();
        const int prow = params->find(QStringLiteral("key_id"), QStringLiteral("productName"));
        if (prow >= 0)
            productName = params->value(prow, QStringLiteral("key_value")).toString();
    }
    SetData::SetMessageTitle(companyName);
    setWindowTitle(productName);
    d->product->setText(productName);
    d->company->setText(companyName.isEmpty() ? QString() : QStringLiteral("公司：%1").arg(companyName));
    // Both values go into one arg() call, so a "%2" inside the database name is not taken for the
    // host's place.
    d->state->setText(params ? QStringLiteral("已连接到数据库 %1（%2）。登录窗口与主窗口尚未提供。")
                                   .arg(da->Server().Settings().database, da->Server().Settings().host)
                             : QStringLiteral("数据库已连接，但读取系统参数失败：%1").arg(tav::Err::current().description));
    resize(640, 360);
}

StartWindow::~StartWindow() = default;

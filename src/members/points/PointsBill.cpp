#include "PointsBill.h"

#include "BillWindow.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridHelper.h"
#include "Helper.h"

#include <QDateTime>

namespace pointsbill {

void OpenMemberPicker(BillWindow& window)
{
    tav::Grid* lines = window.listGrid();
    if (!lines || !SharedGridHelper().IsAllowUpdate(*lines, false)) {
        SharedHelper().ShowMessage(QStringLiteral("main.searchSerNo.message"));
        return;
    }
    FormRegistry::instance().OpenShowForm(QStringLiteral("frmQueryVIP"), false, Q_ARG(QWidget*, &window));
}

QList<bill::Button> Functions(const QList<bill::Button>& own)
{
    return QList<bill::Button>{{"cmdfrmQueryVIP", QStringLiteral("会员")}}
           + own
           + QList<bill::Button>{{"cmdDelRow", QStringLiteral("删除行")}, {"cmdConfigGrid", QStringLiteral("列设置")}};
}

void StampDate(tav::BoundDate* date)
{
    date->setValue(QDateTime::currentDateTime());
    date->setFocus();
}

void OwnDepartment(tav::BoundCombo* dept)
{
    Helper& helper = SharedHelper();
    helper.SetComboText(dept, helper.GetDeptByEmpl(dept).trimmed());
}

} // namespace pointsbill

/*
 * Hands the form registry one factory per window, so a window is built when its factory is called,
 * not while registering.
 */
#include "GradeRegistration.h"

#include "FormRegistry.h"
#include "frmVipGrade.h"
#include "frmVipPointsTypeManage.h"

void RegisterGradeWindows()
{
    FormRegistry::instance().Register(QStringLiteral("frmVipGrade"), [] { return new frmVipGrade; });
    FormRegistry::instance().Register(QStringLiteral("frmVipPointsTypeManage"),
                                      [] { return new frmVipPointsTypeManage; });
}

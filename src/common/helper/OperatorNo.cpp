/*
 * Keeps the operator's number and name in function-local statics, empty until set; the getters
 * return references, so a later set shows through them.
 */
#include "OperatorNo.h"

namespace {
QString& operatorNo()
{
    static QString no;
    return no;
}
} // namespace

const QString& OperatorNo()
{
    return operatorNo();
}
void SetOperatorNo(const QString& emplNo)
{
    operatorNo() = emplNo;
}

namespace {
QString& operatorName()
{
    static QString name;
    return name;
}
} // namespace

const QString& OperatorName()
{
    return operatorName();
}
void SetOperatorName(const QString& name)
{
    operatorName() = name;
}

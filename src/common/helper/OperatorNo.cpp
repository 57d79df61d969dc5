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

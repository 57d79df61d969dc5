/*
 * Holds the helper as a function-local static, which C++ constructs once.
 */
#include "FormHelper.h"

FormHelper::FormHelper() = default;
FormHelper::~FormHelper() = default;

FormHelper& SharedFormHelper()
{
    static FormHelper helper;
    return helper;
}

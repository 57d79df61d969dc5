#pragma once
// The shared form service object of the bill windows. Exactly one exists in a run
// (SharedFormHelper), created on first use. Its members are grouped by concern into the base
// classes below, each in a folder of its own.

#include "FormBinding.h"
#include "FormState.h"

class FormHelper : public FormBinding, public FormState
{
public:
    FormHelper();
    ~FormHelper();
    FormHelper(const FormHelper&) = delete;
    FormHelper& operator=(const FormHelper&) = delete;
};

FormHelper& SharedFormHelper();

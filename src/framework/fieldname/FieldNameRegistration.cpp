/*
 * Hands the registry a factory for the window, not a window.
 */
#include "FieldNameRegistration.h"

#include "FormRegistry.h"
#include "frmFieldName.h"

void RegisterFieldNameWindow()
{
    FormRegistry::instance().Register(QStringLiteral("frmFieldName"), [] { return new frmFieldName; });
}

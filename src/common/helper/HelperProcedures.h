#pragma once
// Procedure-call, numbering and record-set services.

class HelperProcedures
{
};

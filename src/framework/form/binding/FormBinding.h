#pragma once
// Binding a window's controls and grids to data fields: request documents, bill answers,
// containers and dressing from the field dictionary.

class FormBinding
{
};

#pragma once
// Registers the print windows with the form registry (the program calls it at start-up): the bill
// print chooser, the print window (a new one for every request) and the designer.

void RegisterPrintingWindows();

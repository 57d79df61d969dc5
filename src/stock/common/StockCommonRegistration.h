#pragma once
// Registers the serial-number history with the form registry (the program calls it at start-up).
// The pickers and the serial filter are opened by their callers, not by name.

void RegisterStockCommonWindows();

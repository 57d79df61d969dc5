#pragma once
// Registers the serial-number history with the form registry (the program calls it at start-up), and
// the stock picker (a new one each time) and the one serial filter, which the stock-line bill windows
// open by name.

void RegisterStockCommonWindows();

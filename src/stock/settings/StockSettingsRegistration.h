#pragma once
// Registers the stock settings windows with the form registry (the program calls it at start-up).

void RegisterStockSettingsWindows();

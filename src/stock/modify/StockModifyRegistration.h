#pragma once
// Registers the price adjustment and attribute change windows with the form registry (the program
// calls it at start-up).

void RegisterStockModifyWindows();

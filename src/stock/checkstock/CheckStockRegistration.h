#pragma once
// Registers the stocktake and snapshot windows with the form registry (the program calls it at start-up).

void RegisterCheckStockWindows();

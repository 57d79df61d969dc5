#pragma once
// Registers the price-tail setting window with the form registry (the program calls it at start-up).

void RegisterMantissaWindows();

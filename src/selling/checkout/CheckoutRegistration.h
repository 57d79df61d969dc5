#pragma once
// Registers the sale's settlement, salesman and return dialogs with the form registry (the program
// calls it at start-up); the sale windows open them by name.

void RegisterCheckoutWindows();

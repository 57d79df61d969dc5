#pragma once
// Registers the retail sale window with the form registry (the program calls it at start-up).

void RegisterGoodsSaleWindows();

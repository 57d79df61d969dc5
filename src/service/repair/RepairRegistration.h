#pragma once
// Registers the repair order windows with the form registry (the program calls it at start-up).

void RegisterRepairWindows();

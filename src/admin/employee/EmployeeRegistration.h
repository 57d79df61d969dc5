#pragma once
// Registers the employee window with the window registry.
void RegisterEmployeeWindows();

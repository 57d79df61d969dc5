#pragma once
// Registers the settings windows that are opened by name (the program calls it at start-up).

void RegisterSettingsWindows();

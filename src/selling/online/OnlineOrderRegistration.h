#pragma once
// Registers the online order desk with the form registry (the program calls it at start-up).

void RegisterOnlineOrderWindows();

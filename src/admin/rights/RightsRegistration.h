#pragma once
// Registers the role-rights window with the window registry.
void RegisterRightsWindows();

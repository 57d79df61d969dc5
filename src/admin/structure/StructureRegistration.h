#pragma once
// Registers the shop-structure window with the window registry.
void RegisterStructureWindows();

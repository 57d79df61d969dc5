#pragma once
// Registers the windows of what a received piece is made of (material detail of a receipt line,
// outsourced-processing import) with the form registry.
void RegisterMaterialWindows();

#pragma once
// Registers the classification dictionary with the window registry. The goods-type settings are
// opened from the dictionary only and are not registered.
void RegisterKindWindows();

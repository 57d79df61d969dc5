#pragma once
// Registers the goods receipt window with the form registry (the program calls it at start-up).

void RegisterGoodsInWindows();

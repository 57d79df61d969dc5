#pragma once
// Registers the goods out, goods return and move-to-counter windows with the form registry (the
// program calls it at start-up).

void RegisterGoodsOutWindows();

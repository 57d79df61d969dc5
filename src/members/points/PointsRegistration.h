#pragma once
// Registers the point adjustment, points recharge and gift exchange windows with the form registry
// (the program calls it at start-up).

void RegisterPointsWindows();

#pragma once
// Registers the receipt settlement, send-to-factory and back-from-factory windows with the form
// registry (the program calls it at start-up).

void RegisterFactoryWindows();

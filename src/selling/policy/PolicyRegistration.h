#pragma once
// Registers the pricing policy windows with the form registry (the program calls it at start-up).

void RegisterPolicyWindows();

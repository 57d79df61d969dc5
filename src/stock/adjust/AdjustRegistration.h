#pragma once

// Registers the cost and weight adjustment window with the form registry.
void RegisterAdjustWindows();

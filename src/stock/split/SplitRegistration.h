#pragma once

// Registers the dismantling window with the form registry.
void RegisterSplitWindows();

#pragma once

// Registers the raw-material windows with the form registry.
void RegisterRawMaterialWindows();

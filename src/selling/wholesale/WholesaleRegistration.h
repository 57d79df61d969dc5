#pragma once

// Registers the wholesale and self-service sale windows with the form registry.
void RegisterWholesaleWindows();

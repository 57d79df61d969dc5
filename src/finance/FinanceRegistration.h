#pragma once

// Registers the finance windows with the form registry.
void RegisterFinanceWindows();

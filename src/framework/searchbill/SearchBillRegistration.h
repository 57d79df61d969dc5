#pragma once
// Registers the bill search window with the form registry: every bill window gets one of its own.

void RegisterSearchBillWindow();

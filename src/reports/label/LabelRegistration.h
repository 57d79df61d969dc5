#pragma once
// Registers the label window with the form registry: the bill windows' label buttons open it by name.

void RegisterLabelWindows();

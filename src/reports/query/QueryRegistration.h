#pragma once
// Registers the report window: a new one for every report module opened (the main window finds an
// open one again by the report's model number).
void RegisterQueryWindows();

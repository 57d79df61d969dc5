#pragma once
// Registers the member grade and points-type windows with the form registry (the program calls it at
// start-up).

void RegisterGradeWindows();

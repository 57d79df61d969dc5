#pragma once
// Every library with windows opened by name registers them with the form registry here, before the
// start-up needs them. The program and the window tests call the same list, so a window added to the
// program is also a window the tests must know.

void RegisterAllWindows();

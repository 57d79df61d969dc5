#pragma once
// Every window of the program that is opened by name, registered at once: the program's start-up and
// the test that walks every window register the same set.

void RegisterAllWindows();

#pragma once
// The program's own icon (a gold stone on the shop red), for its windows and the task bar.

#include <QIcon>

QIcon ProgramIcon();

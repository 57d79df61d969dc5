#pragma once
// The names the form registry holds a window for now, sorted: the window tests must know each of them.

#include <QStringList>

QStringList RegisteredFormNames();

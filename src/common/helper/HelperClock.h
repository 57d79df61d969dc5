#pragma once
// Today's date as the Helper services see it. The serial-number prefix and the date keys read it at
// the moment they are asked, so a client running past midnight numbers with the new date; tests
// put a fixed day in its place.

#include <QDate>
#include <functional>

QDate HelperToday();
// An empty function gives the system's date back.
void SetHelperClock(std::function<QDate()> clock);

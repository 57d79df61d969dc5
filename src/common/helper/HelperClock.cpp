/*
 * Answers today's date from one replaceable source, falling back to the system date while none is
 * set.
 */
#include "HelperClock.h"

namespace {
std::function<QDate()>& todaySource()
{
    static std::function<QDate()> c;
    return c;
}
} // namespace

QDate HelperToday()
{
    return todaySource() ? todaySource()() : QDate::currentDate();
}

void SetHelperClock(std::function<QDate()> c)
{
    todaySource() = std::move(c);
}

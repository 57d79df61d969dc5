#pragma once
// Start-up caches of the shop database's small tables, the field dictionary and the serial-number prefix.

class HelperCaches
{
};

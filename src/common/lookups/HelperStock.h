#pragma once
// Stock and serial-number look-ups.

class HelperStock
{
};

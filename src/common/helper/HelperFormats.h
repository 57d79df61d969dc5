#pragma once
// Rounding, number formats, date keys and text escaping.

class HelperFormats
{
};

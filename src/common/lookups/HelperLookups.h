#pragma once
// Catalogue look-ups and drop-down sources.

class HelperLookups
{
};

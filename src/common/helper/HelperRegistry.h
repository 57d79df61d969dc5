#pragma once
// The form registry and run rights.

class HelperRegistry
{
};

#pragma once
// Small services: unique ids, files, number texts, scale readings, focus, input checks.

class HelperServices
{
};

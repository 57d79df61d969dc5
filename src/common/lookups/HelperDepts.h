#pragma once
// Department choices by right level.

class HelperDepts
{
};

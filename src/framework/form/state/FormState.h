#pragma once
// Edit locks, button states by mode and rights, and the tabs of open windows.

class FormState
{
};

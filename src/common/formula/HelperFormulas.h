#pragma once
// Formula evaluation over {field} placeholders.

class HelperFormulas
{
};

#pragma once
// Database messages by key and the message boxes of Helper.

class HelperMessages
{
};

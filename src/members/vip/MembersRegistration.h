#pragma once
// Registers the member windows with the form registry (the program calls it at start-up): the member
// card under its module name "frmVip", the member picker that sale and points windows open by name, and
// the text messages to members ("frmSendMsg").

void RegisterMembersWindows();

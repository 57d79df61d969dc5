#pragma once
// Registers the transfer and receiving-check windows with the form registry (the program calls it at
// start-up). The incoming list is opened only by the receiving check.

void RegisterTransferWindows();

#pragma once
// Registers the coupon batch and customer windows with the form registry (the program calls it at
// start-up).

void RegisterCustomerWindows();

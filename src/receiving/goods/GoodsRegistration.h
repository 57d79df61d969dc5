#pragma once
// The windows of the single-piece records, registered by form name.

void RegisterGoodsWindows();

#pragma once
// Makes the goods catalogue window openable by its form name.

void RegisterGoodsKindWindows();

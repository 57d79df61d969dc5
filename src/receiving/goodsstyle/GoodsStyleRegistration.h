#pragma once
// Makes the goods-style window openable by its form name.

void RegisterGoodsStyleWindows();

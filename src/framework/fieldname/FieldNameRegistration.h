#pragma once
// Makes the field-dictionary editor openable by its form name.

void RegisterFieldNameWindow();

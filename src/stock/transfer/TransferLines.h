#pragma once
// What the transfer and the receiving check share: their line columns and the refusal of a step
// that would change the lines of a bill shown in VIEW.

class formHandler;

namespace tav {
class Grid;
}

namespace TransferLines {

// The transfer's line columns, in the order of its grid.
void AddMoveColumns(tav::Grid& grid);
// The receiving check's line columns: a transfer line with its two marks.
void AddCheckInColumns(tav::Grid& grid);
// True, after message 12002, while the bill is shown in VIEW.
bool RefuseInView(const formHandler& handler);

} // namespace TransferLines

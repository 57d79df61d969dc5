#pragma once
// The moves of a web-shop order that the online order desk offers (audit, complete, scrap): their
// buttons, states, operation codes, the row flag each sets and the texts they show, and the one
// server call that makes a move.

#include <QString>

namespace onlineorder {

struct Operation
{
    const char* button;  // the desk's button
    short state;         // the order's state after the move
    const char* code;    // the operation code the server is sent
    const char* flag;    // the order row's flag that says the move is done
    long doneMessage;    // string-table text when the flag is set already ({0} order number)
};

inline constexpr Operation Audit{"cmdCheck", 2, "01", "isAudited", 50001};
inline constexpr Operation Complete{"cmdComplete", 8, "08", "isCompleted", 50003};
inline constexpr Operation Scrap{"cmdScraping", 1, "02", "isScraped", 50002};

// {0} order number, {1} caption of the button used.
inline constexpr long DoneMessage = 50004;
// {0} the word to type, {1} order number.
inline constexpr long ScrapPrompt = 50005;
// What must be typed, letter case included, to scrap an order.
inline constexpr char ScrapWord[] = "SCRAP";

// The operation code of a state ("01" for 2, "08" for 8, "02" for 1); empty for any other state.
QString OperationCode(short state);

// Moves the order on the server. True when the server confirmed the move with a row. Every false
// has been told the user: the server's refusal (state, right, department) with its description, an
// unreachable server by the data layer, and an answer without a row as an unconfirmed move.
bool SetOrderState(const QString& orderNumber, short state);

} // namespace onlineorder

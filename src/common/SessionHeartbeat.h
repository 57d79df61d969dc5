#pragma once
// The running program's sign of life to the server: while a session is logged in, a thread of its own
// calls sp_session_alive on a connection of its own at the interval the server names (a third of the
// time after which a silent program's edit locks are free). The server then keeps the session's locks
// for as long as the program lives, idle or busy, and frees them soon after it is killed or cut off.
// The beat runs beside the user-interface thread, so a long call there does not silence it.

#include "PgConnection.h"

namespace SessionHeartbeat {

// Starts beating for the session the settings carry (sessionToken), ending a beat that ran before.
void Start(const tav::PgSettings& settings);
// Ends the beat; waits at most a moment for a call under way (a server that does not answer is not
// waited for: the thread ends on its own once the call returns).
void Stop();

} // namespace SessionHeartbeat

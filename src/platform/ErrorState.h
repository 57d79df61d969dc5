#pragma once
// The pending error of the data layer: a procedure call clears it when it starts and leaves its
// last failure here for the caller to read, instead of showing it. Failures that must reach the
// caller as errors (a connection that cannot be opened) travel as DbError exceptions.

#include <QString>
#include <stdexcept>

namespace tav {

struct ErrorInfo
{
    long number = 0;
    QString source;
    QString description;
    QString sqlState; // the server's error code, when the server raised it; 08xxx for a lost connection
    QString hint;     // the message key of a server refusal, when it gave one
    QString place;    // what a server refusal is about: "field=…" or "grid=…;row=…;field=…", when it says
    bool isSet() const { return number != 0 || !description.isEmpty(); }
};

namespace Err {
void clear();
void set(const ErrorInfo& e);
void set(long number, const QString& source, const QString& description);
const ErrorInfo& current();
bool pending();
} // namespace Err

// Error numbers of failures that do not come from the server.
namespace ErrNo {
constexpr long ServerError = -2147217900;  // the server refused a statement or call
constexpr long NotOpen = 3704;             // the connection is closed
constexpr long SubscriptOutOfRange = 9;    // a parameter list's last name has no value
constexpr long ItemNotFound = 3265;        // no result or field of that name
constexpr long ConnectFailed = -2147467259;
constexpr long BadName = 5;                // invalid procedure call or argument
} // namespace ErrNo

class DbError : public std::runtime_error
{
public:
    explicit DbError(ErrorInfo info)
        : std::runtime_error(info.description.toStdString()), info_(std::move(info))
    {
    }
    const ErrorInfo& info() const { return info_; }

private:
    ErrorInfo info_;
};

} // namespace tav

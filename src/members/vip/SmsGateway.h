#pragma once
// One send to the SMS gateway: an HTTP GET of the gateway's address, "/smsgbk.aspx?" and the query
// exactly as written (the gateway's own percent-encoding is kept byte for byte), with the gateway's one
// header and no body. The request runs beside the user-interface thread, so the program stays usable;
// it ends once, with the reply's text or an error, at the latest after the timeout. The address is
// never put in a message: its query carries the account's digest.

#include <QObject>

class SmsGateway : public QObject
{
    Q_OBJECT

public:
    explicit SmsGateway(QObject* parent = nullptr);
    ~SmsGateway() override;

    // baseUrl: the gateway's address ("http://host:port" or "https://…"). False, and nothing sent, while
    // a send is still waiting or when the address is no http(s) address.
    bool Send(const QString& baseUrl, const QString& query, int timeoutSeconds);
    bool IsBusy() const { return busy_; }

signals:
    void replied(const QString& body);
    void failed(const QString& error);

private:
    void Done(bool ok, const QString& text);

    bool busy_ = false;
};

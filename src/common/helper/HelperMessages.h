#pragma once
// Database messages by dotted key ("main.right.refuse") and the message boxes of Helper. A key
// without a text shows the key itself; placeholders {0}, {1} … are filled in one pass.

#include <QString>
#include <QStringList>

class HelperCaches;

class HelperMessages
{
public:
    // The message of the key with surrounding blanks removed; the key itself when it has none.
    QString GetMessage(const QString& messageID) const;
    QString BuildMessage(const QString& messageID, const QStringList& param = {}) const;
    // Input box prompting with the message; the text typed, empty when the user cancels.
    QString ShowInputBox(const QString& messageID, const QStringList& param = {}) const;
    // String-table texts by number.
    void ShowLocalMessage(long messageID, const QStringList& param = {}) const;
    QString GetLocalMessage(long messageID, const QStringList& param = {}) const;
    void ShowMessage(const QString& messageID, const QStringList& param = {}) const;      // notice
    void ShowErrorMessage(const QString& messageID, const QStringList& param = {}) const; // error
    // Yes/No question without icon; true unless the user answers No.
    bool ShowYesNoMessage(const QString& message) const;
    bool ShowYesNoMessageByID(const QString& messageID, const QStringList& param = {}) const;

protected:
    // The texts come from the message copy of the caches.
    explicit HelperMessages(const HelperCaches& caches) : caches_(caches) {}
    ~HelperMessages() = default;

private:
    const HelperCaches& caches_;
};

#pragma once
// A small FTP server on loopback for the picture tests: one control connection at a time, passive
// data connections, files served from memory. It logs every command it receives.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

class TinyFtpServer
{
public:
    TinyFtpServer(QString user, QString password);
    ~TinyFtpServer();

    void AddFile(const QString& name, const QByteArray& data);
    bool Start();            // listens on 127.0.0.1, on a free port
    quint16 Port() const { return m_port; }
    QStringList Commands() const;
    void ClearCommands();

private:
    void Run();
    void Serve(class QTcpSocket& control);

    QString m_user;
    QString m_password;
    QHash<QString, QByteArray> m_files;
    mutable QMutex m_mutex;
    QStringList m_commands;
    std::atomic<bool> m_stop{false};
    std::atomic<quint16> m_port{0};
    std::thread m_thread;
};

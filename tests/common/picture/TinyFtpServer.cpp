/*
 * Answers the few FTP commands needed to log in, ask a file's size and download it from memory,
 * and logs each command line it receives. Start runs the listener on a thread of its own, which
 * serves one control connection at a time until the stop flag is set. The file map and the command
 * log are shared with the callers and are touched only under m_mutex. Files are looked up anew for
 * each command, so one added while a client is connected can be fetched by its next command.
 */
#include "TinyFtpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <semaphore>

TinyFtpServer::TinyFtpServer(QString user, QString password)
    : m_user(std::move(user)), m_password(std::move(password))
{
}

TinyFtpServer::~TinyFtpServer()
{
    // The flag must be set before the join: the thread's loops end only on seeing it, and their
    // idle waits last 50 ms at most.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void TinyFtpServer::AddFile(const QString& name, const QByteArray& data)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(name, data);
}

QStringList TinyFtpServer::Commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

void TinyFtpServer::ClearCommands()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
}

bool TinyFtpServer::Start()
{
    // The thread holds a reference to this local, so Start may return only after the release. The
    // release comes on a failed listen too, or Start would block forever.
    std::binary_semaphore ready(0);
    m_thread = std::thread([this, &ready] {
        // Created inside the thread because Qt sockets belong to the thread that makes them; with
        // no event loop there, the waitFor calls drive them.
        QTcpServer listener;
        if (listener.listen(QHostAddress::LocalHost, 0))
            m_port = listener.serverPort();
        ready.release();
        if (!m_port)
            return;
        while (!m_stop) {
            if (!listener.waitForNewConnection(50))
                continue;
            std::unique_ptr<QTcpSocket> control(listener.nextPendingConnection());
            if (control)
                Serve(*control);
        }
    });
    ready.acquire();
    return m_port != 0;
}

void TinyFtpServer::Serve(QTcpSocket& control)
{
    auto reply = [&](const QByteArray& line) {
        control.write(line + "\r\n");
        control.waitForBytesWritten(60000);
    };
    reply("220 tiny ftp ready");
    std::unique_ptr<QTcpServer> passive;
    bool loggedIn = false;
    QString user;
    while (!m_stop && control.state() == QAbstractSocket::ConnectedState) {
        if (!control.canReadLine() && !control.waitForReadyRead(50))
            continue;
        // Bytes may arrive without a line end yet; the rest is awaited.
        if (!control.canReadLine())
            continue;
        const QString line = QString::fromUtf8(control.readLine()).trimmed();
        {
            QMutexLocker lock(&m_mutex);
            m_commands << line;
        }
        const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
        const QString arg = line.section(QLatin1Char(' '), 1);
        // One leading slash is dropped, so "/a.jpg" finds the entry "a.jpg".
        const QString file = arg.startsWith(QLatin1Char('/')) ? arg.mid(1) : arg;
        QByteArray data;
        bool found = false;
        {
            QMutexLocker lock(&m_mutex);
            found = m_files.contains(file);
            data = m_files.value(file);
        }
        if (verb == QLatin1String("USER")) {
            user = arg;
            reply("331 password please");
        } else if (verb == QLatin1String("PASS")) {
            loggedIn = user == m_user && arg == m_password;
            reply(loggedIn ? "230 logged in" : "530 login incorrect");
        } else if (verb == QLatin1String("QUIT")) {
            reply("221 bye");
            break;
        } else if (!loggedIn) {
            reply("530 not logged in");
        } else if (verb == QLatin1String("PWD")) {
            reply("257 \"/\"");
        } else if (verb == QLatin1String("TYPE")) {
            reply("200 type set");
        } else if (verb == QLatin1String("EPSV") || verb == QLatin1String("PASV")) {
            passive = std::make_unique<QTcpServer>();
            passive->listen(QHostAddress::LocalHost, 0);
            // PASV sends the port as two bytes: 50000 goes out as 195,80, since 195 * 256 + 80 =
            // 50000.
            const quint16 p = passive->serverPort();
            if (verb == QLatin1String("EPSV"))
                reply("229 Entering Extended Passive Mode (|||" + QByteArray::number(p) + "|)");
            else
                reply("227 Entering Passive Mode (127,0,0,1," + QByteArray::number(p / 256) + ","
                      + QByteArray::number(p % 256) + ")");
        } else if (verb == QLatin1String("SIZE")) {
            reply(found ? "213 " + QByteArray::number(data.size()) : "550 no such file");
        } else if (verb == QLatin1String("RETR")) {
            // A missing file leaves the passive listener open for another RETR.
            if (!found || !passive) {
                reply("550 no such file");
                continue;
            }
            reply("150 opening data connection");
            if (passive->waitForNewConnection(60000)) {
                std::unique_ptr<QTcpSocket> dataSocket(passive->nextPendingConnection());
                dataSocket->write(data);
                // write only queues the data; this loop pushes it out until the buffer is empty or
                // a wait fails.
                while (dataSocket->bytesToWrite() > 0 && dataSocket->waitForBytesWritten(60000)) {
                }
                // Closing the data connection is what tells the client the file has ended.
                dataSocket->disconnectFromHost();
                if (dataSocket->state() != QAbstractSocket::UnconnectedState)
                    dataSocket->waitForDisconnected(60000);
                reply("226 transfer complete");
            } else {
                reply("425 no data connection");
            }
            // A listener serves one transfer; the next RETR needs a new EPSV or PASV.
            passive.reset();
        } else {
            reply("502 not implemented");
        }
    }
}

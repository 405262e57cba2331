#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Another program's connection to the library, in a process of its own, as the database's shell or
// a backup tool holds it open: Python's sqlite3 module, which commits each change as it is made.
// Every request is a line on the process's input and is answered by a line on its output; the test
// waits for the answer, never for a time, and an answer that does not come is a failure, not a
// hang. When this goes the process closes its connection and ends, or is killed.
class OtherConnection
{
public:
    explicit OtherConnection(const QString& library)
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"), QString::fromLatin1(kScript), library});
    }
    ~OtherConnection()
    {
        m_process.closeWriteChannel();
        if (m_process.waitForFinished(kPatienceMs))
            return;
        m_process.kill();
        m_process.waitForFinished();
    }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    // Reads the library, which leaves the connection holding the engine's log and its index:
    // "books" and the number of books, or the engine's error.
    QString read() { return ask("read"); }
    // Inserts a book of the name and commits it: "inserted", or the engine's error.
    QString insert(const QString& name) { return ask("insert " + name.toUtf8()); }

private:
    static constexpr int kPatienceMs = 30000;
    static constexpr const char* kScript =
        "import sqlite3, sys\n"
        "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
        "for request in sys.stdin:\n"
        "    verb, _, name = request.rstrip('\\n').partition(' ')\n"
        "    try:\n"
        "        if verb == 'read':\n"
        "            answer = 'books %d' % db.execute('select count(*) from Comics').fetchall()[0]\n"
        "        else:\n"
        "            db.execute('insert into Comics (Name) values (?)', (name,))\n"
        "            answer = 'inserted'\n"
        "    except sqlite3.Error as error:\n"
        "        answer = 'error: %s' % error\n"
        "    print(answer, flush=True)\n"
        "db.close()\n";

    QString ask(const QByteArray& request)
    {
        m_process.write(request + '\n');
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kPatienceMs))
                return QStringLiteral("no answer: ") + m_process.errorString() + QLatin1Char(' ') +
                       QString::fromLocal8Bit(m_process.readAllStandardError());
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
};

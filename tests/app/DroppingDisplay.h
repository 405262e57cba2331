#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A display that answers no one: it listens on the loopback where the display DISPLAY names would,
// and closes every connection it is given at once. A toolkit reaching it reads its key file (the
// XAUTHORITY file, or .Xauthority in HOME) once connected, as for any display, then finds the
// connection gone: it cannot start there. So a test sees who reads the key, with no display of its
// own, and the toolkit never waits for an answer that does not come.
class DroppingDisplay
{
public:
    DroppingDisplay()
    {
        // X displays listen on TCP port 6000 and their number: the first number free is taken.
        for (int number = kFirstNumber; number < kFirstNumber + 100 && m_socket < 0; ++number) {
            const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(uint16_t(6000 + number));
            if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(socket, 8) == 0) {
                m_socket = socket;
                m_number = number;
            } else {
                ::close(socket);
            }
        }
        if (m_socket >= 0)
            m_dropper = std::thread([this] { dropEachConnection(); });
    }
    ~DroppingDisplay()
    {
        m_stopping = true;
        if (m_dropper.joinable())
            m_dropper.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    DroppingDisplay(const DroppingDisplay&) = delete;
    DroppingDisplay& operator=(const DroppingDisplay&) = delete;

    bool listening() const { return m_socket >= 0; }
    // What DISPLAY holds to reach it.
    QByteArray name() const { return "127.0.0.1:" + QByteArray::number(m_number); }

private:
    static constexpr int kFirstNumber = 150;

    void dropEachConnection()
    {
        while (!m_stopping) {
            pollfd wait = {m_socket, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0)
                continue;
            const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
                ::close(connection);
        }
    }

    int m_socket = -1;
    int m_number = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_dropper;
};

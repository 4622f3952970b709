// The least a server can do per request, as the floor ours is measured against: accept, read
// the head, send a fixed 4 KiB answer from memory, close. One epoll per thread, as many threads
// as the program being compared has reception threads. Usage: lf-floor-server PORT [THREADS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Built once at startup: the head, then 4096 'x' bytes. Every client gets the same bytes from
// memory.
std::string MakeAnswer() {
    std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 4096\r\n"
        "Connection: close\r\n\r\n";
    answer.append(4096, 'x');
    return answer;
}

const std::string kAnswer = MakeAnswer();

// The state of one connection. `head` gathers request bytes until a blank line ends them. `sent`
// counts the answer bytes already out, and zero means sending has not begun.
struct Client {
    std::string head;
    size_t sent = 0;
};

// Each thread registers the same listening socket in its own epoll and serves the connections it
// accepts. The map is touched by its own thread only, so it needs no lock.
void Serve(int listening) {
    const int poll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event watch{};
    // EPOLLEXCLUSIVE makes a new connection wake one or a few of the threads waiting on the shared
    // listener, not every one of them.
    watch.events = EPOLLIN | EPOLLEXCLUSIVE;
    watch.data.fd = listening;
    epoll_ctl(poll, EPOLL_CTL_ADD, listening, &watch);
    std::unordered_map<int, Client> clients;
    epoll_event events[64];
    char buffer[4096];
    for (;;) {
        const int count = epoll_wait(poll, events, 64, -1);
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listening) {
                // The listener is non-blocking, so accept4 fails once no connection is pending.
                // One wakeup thus takes every pending connection.
                for (;;) {
                    const int client =
                        accept4(listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (client < 0)
                        break;
                    epoll_event readable{};
                    readable.events = EPOLLIN;
                    readable.data.fd = client;
                    epoll_ctl(poll, EPOLL_CTL_ADD, client, &readable);
                    // Creates an empty Client for the new descriptor.
                    clients[client];
                }
                continue;
            }
            Client& client = clients[fd];
            bool done = false;
            // Reads only until the head is complete and before sending starts. It makes one recv
            // per event. The epoll is level-triggered, so any bytes left over report the
            // descriptor again.
            if (client.sent == 0 && client.head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    // Zero is the peer closing the connection. EAGAIN only means nothing has
                    // arrived yet, and any other error ends the connection.
                    done = got == 0 || errno != EAGAIN;
                } else {
                    client.head.append(buffer, static_cast<size_t>(got));
                }
            }
            // Sends from offset `sent`, so a partial send resumes where the last one stopped.
            if (!done && client.head.find("\r\n\r\n") != std::string::npos) {
                const ssize_t sent = send(fd, kAnswer.data() + client.sent,
                                          kAnswer.size() - client.sent, MSG_NOSIGNAL);
                if (sent > 0)
                    client.sent += static_cast<size_t>(sent);
                // The connection is done once the whole answer is out, or after an error other
                // than EAGAIN. A partial send keeps it open.
                done = sent < 0 ? errno != EAGAIN : client.sent == kAnswer.size();
                if (!done) {
                    epoll_event writable{};
                    writable.events = EPOLLOUT;
                    writable.data.fd = fd;
                    // From now on the descriptor reports when it can take more bytes. Since the
                    // head is complete, the recv branch is skipped.
                    epoll_ctl(poll, EPOLL_CTL_MOD, fd, &writable);
                }
            }
            // Erased before the close, because the kernel may hand the same number to the next
            // accept4, which must start with a fresh Client.
            if (done) {
                clients.erase(fd);
                close(fd);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PORT [THREADS]\n", argv[0]);
        return 2;
    }
    // hardware_concurrency may return 0. The loop below then starts one thread.
    const int threads =
        argc > 2 ? std::atoi(argv[2]) : static_cast<int>(std::thread::hardware_concurrency());
    const int listening = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[1])));
    // Listens only on the loopback interface.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listening, 4096) != 0) {
        std::perror("listen");
        return 1;
    }
    std::vector<std::thread> workers;
    for (int i = 0; i < (threads > 0 ? threads : 1); ++i) {
        workers.emplace_back(Serve, listening);
    }
    // Serve never returns, so main blocks here until the process is killed.
    for (std::thread& worker : workers)
        worker.join();
}

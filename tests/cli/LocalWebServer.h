#pragma once
// A folder served over HTTP on the loopback address, for opening the report
// as a CI server publishes it: GET of files only, each answered whole and the
// connection closed, on a thread of its own. It keeps the paths asked for,
// so that a test can tell that a page asked for nothing it does not hold.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalWebServer {
public:
    explicit LocalWebServer(std::string root);
    ~LocalWebServer();
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    // "http://127.0.0.1:PORT/", or empty when no port could be had.
    std::string address() const;

    struct Request {
        std::string path;  // as asked for, decoded
        int status = 0;    // 200, 404 or 400
    };
    std::vector<Request> requests() const;

private:
    void serve();
    void answer(int connection);

    std::string m_root;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

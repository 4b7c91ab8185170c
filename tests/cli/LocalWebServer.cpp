/*
 * Serves the files under a root folder over loopback HTTP, one connection at a time, on a
 * background thread. The constructor binds and listens before it starts the thread, which polls
 * for connections and answers them until the destructor raises the stop flag and joins it. The
 * request log is shared between that thread and callers of requests(), so both sides take the
 * mutex.
 */
#include "LocalWebServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// "%2F" and the like decoded; "+" is left as it is, as in a path.
std::string decoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is copied as it stands, so "a%2" stays "a%2". The
        // casts are needed because isxdigit is undefined for negative char values.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

const char* typeOf(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    return extension == ".html" ? "text/html; charset=utf-8"
           : extension == ".png" ? "image/png"
           : extension == ".svg" ? "image/svg+xml"
           : extension == ".bmp" ? "image/bmp"
                                 : "application/octet-stream";
}

void sendAll(int connection, const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        // send may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection closed
        // by the browser into an error return instead of a SIGPIPE that would end the test
        // process.
        const ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

LocalWebServer::LocalWebServer(std::string root) : m_root(std::move(root))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at 0, so the system picks a free one and getsockname reads it back into the
    // same struct. If a step fails, m_port stays 0, no thread starts and address() is empty.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LocalWebServer::~LocalWebServer()
{
    // The flag comes first, or the join would not return; the listener is closed last, because the
    // thread polls it until it ends.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

std::string LocalWebServer::address() const
{
    return m_port == 0 ? std::string() : "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

std::vector<LocalWebServer::Request> LocalWebServer::requests() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void LocalWebServer::serve()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 50 ms timeout is what lets an idle loop notice m_stop.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer(connection);
        ::close(connection);
    }
}

void LocalWebServer::answer(int connection)
{
    std::string head;
    char buffer[4096];
    // Reads up to the blank line that ends the headers, or about 64 KiB. A client that closes
    // early, or is silent for 5 seconds, gets no answer and leaves no entry in the log.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, 5000) <= 0)
            return;
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    std::istringstream line(head.substr(0, head.find("\r\n")));
    std::string method, target;
    line >> method >> target;
    // The query is cut off before decoding, so an encoded "%3F" stays part of the path. The status
    // is 400 until the checks below change it.
    Request request{decoded(target.substr(0, target.find('?'))), 400};
    std::string body;
    if (method == "GET" && request.path.starts_with("/") && request.path.find("/../") == std::string::npos) {
        const std::string file = m_root + (request.path.ends_with("/") ? request.path + "index.html" : request.path);
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        // Inserting an empty stream buffer sets the failbit, so an empty file needs the size test
        // to be answered with 200.
        if (std::filesystem::is_regular_file(file) && in && (bytes << in.rdbuf() || std::filesystem::file_size(file) == 0)) {
            request.status = 200;
            body = bytes.str();
        } else {
            request.status = 404;
        }
    }
    {
        // Logged before the answer is sent, so a client that has its answer will find the request
        // in requests().
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }
    const char* reason = request.status == 200 ? "OK" : request.status == 404 ? "Not Found" : "Bad Request";
    sendAll(connection, "HTTP/1.1 " + std::to_string(request.status) + " " + reason + "\r\nContent-Type: " +
                            typeOf(request.path) + "\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\nConnection: close\r\n\r\n" + body);
}

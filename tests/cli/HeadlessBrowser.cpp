/*
 * Starts Chromium with a pipe in each direction and exchanges JSON messages with it, each ended by
 * a zero byte. The public methods all come down to call(), which sends one numbered request and
 * reads until the answer with that number, dropping other messages but noting the load event in
 * m_loaded. That flag therefore changes to true only while a call is reading, which is why load()
 * keeps making calls. The constructor attaches to a new page, and once m_session is set every
 * request is addressed to that page.
 */
#include "HeadlessBrowser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <vector>

extern char** environ;

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// No call takes longer than this.
constexpr auto kLongestCall = std::chrono::seconds(30);

// Shifts in six bits per character and takes a byte out whenever eight are waiting. For "TW" (19,
// 22) twelve bits are held: the upper eight give 'M' and four stay for the next character.
std::string fromBase64(const std::string& text)
{
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        int value = c >= 'A' && c <= 'Z' ? c - 'A'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 26
                    : c >= '0' && c <= '9' ? c - '0' + 52
                    : c == '+'             ? 62
                    : c == '/'             ? 63
                                           : -1;
        // Skips the '=' padding and line breaks; leftover bits that do not fill a byte are never
        // written.
        if (value < 0)
            continue;
        bits = bits << 6 | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xff);
        }
    }
    return bytes;
}

// The DevTools names of a key: its key, code and the text it types.
Json keyEvent(const std::string& key, const char* type)
{
    Json event = {{"type", type}, {"key", key}};
    if (key.size() == 1) {
        const char c = key[0];
        // "n" gives "KeyN" and "5" gives "Digit5"; a sign such as "+" gets an empty code and is
        // known by its key and text.
        event["code"] = c == ' '                ? std::string("Space")
                        : std::isalpha(static_cast<unsigned char>(c)) ? "Key" + std::string(1, static_cast<char>(std::toupper(c)))
                        : std::isdigit(static_cast<unsigned char>(c)) ? "Digit" + key
                                                 : std::string();
        // Only the press carries text, so the release does not type the character again.
        if (std::string(type) == "keyDown")
            event["text"] = key;
    } else {
        event["code"] = key;
        event["windowsVirtualKeyCode"] = key == "Escape" ? 27 : key == "PageDown" ? 34 : key == "PageUp" ? 33 : 0;
    }
    return event;
}

} // namespace

HeadlessBrowser::HeadlessBrowser(const std::string& chromium, int width, int height, bool scripts) : m_scripts(scripts)
{
    int toBrowser[2], fromBrowser[2];
    // Close-on-exec keeps the browser from inheriting the parent's ends. If this fails, m_pid
    // stays -1 and every later call returns null.
    if (::pipe2(toBrowser, O_CLOEXEC) != 0 || ::pipe2(fromBrowser, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipes for Chromium";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With --remote-debugging-pipe Chromium reads requests from descriptor 3 and writes answers to
    // 4. The copies made by dup2 do not carry the close-on-exec flag.
    posix_spawn_file_actions_adddup2(&actions, toBrowser[0], 3);
    posix_spawn_file_actions_adddup2(&actions, fromBrowser[1], 4);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string profile = "--user-data-dir=" + m_profile.path();
    std::vector<std::string> args = {chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                     "--no-first-run", "--disable-background-networking",
                                     "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                                     "--remote-debugging-pipe", profile};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&m_pid, chromium.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toBrowser[0]);
    ::close(fromBrowser[1]);
    // With the browser's own ends closed here, a read meets end of file once the browser is gone,
    // instead of waiting out the time limit.
    m_toBrowser = toBrowser[1];
    m_fromBrowser = fromBrowser[0];
    if (spawned != 0) {
        // The destructor signals only a positive id, so a failed start must not leave another
        // value here.
        m_pid = -1;
        ADD_FAILURE() << "cannot start " << chromium;
        return;
    }
    // These two requests go out while m_session is empty and so reach the browser itself.
    // "flatten" lets the page's messages share this connection, told apart by their sessionId.
    const Json target = call("Target.createTarget", {{"url", "about:blank"}});
    const Json attached = call("Target.attachToTarget", {{"targetId", target.value("targetId", "")}, {"flatten", true}});
    m_session = attached.value("sessionId", "");
    // Without this no Page.loadEventFired is sent, and load() would wait until its deadline.
    call("Page.enable");
    call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
    if (!scripts)
        call("Emulation.setScriptExecutionDisabled", {{"value", true}});
}

HeadlessBrowser::~HeadlessBrowser()
{
    if (m_toBrowser >= 0)
        ::close(m_toBrowser);
    if (m_fromBrowser >= 0)
        ::close(m_fromBrowser);
    // Waiting after the kill reaps the process before m_profile, destroyed after this body, goes.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool HeadlessBrowser::send(const Json& message)
{
    const std::string text = message.dump() + '\0';
    // A pipe may take only part of a long message, so the rest is sent from where the last write
    // stopped.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t wrote = ::write(m_toBrowser, text.data() + done, text.size() - done);
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The next message, within the time a call may take.
bool HeadlessBrowser::receive(Json& message)
{
    const Clock::time_point end = Clock::now() + kLongestCall;
    // One read may bring part of a message or several at once. Bytes past the first zero stay in
    // m_pending, so a later call may find its message there without reading. The time left is
    // worked out anew each round, so a slow trickle cannot extend the wait.
    for (std::size_t zero; (zero = m_pending.find('\0')) == std::string::npos;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd ready{m_fromBrowser, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0)
            return false;
        char buffer[65536];
        const ssize_t got = ::read(m_fromBrowser, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        m_pending.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t zero = m_pending.find('\0');
    // With exceptions off, malformed text gives a discarded value, which is reported as false.
    message = Json::parse(m_pending.substr(0, zero), nullptr, false);
    m_pending.erase(0, zero + 1);
    return !message.is_discarded();
}

Json HeadlessBrowser::call(const std::string& method, Json params)
{
    if (m_pid <= 0)
        return nullptr;
    const int id = ++m_nextId;
    Json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!m_session.empty())
        message["sessionId"] = m_session;
    if (!send(message)) {
        ADD_FAILURE() << "cannot talk to Chromium (" << method << ")";
        return nullptr;
    }
    for (Json answer; receive(answer);) {
        // Looked at before the id check, because events carry no id and would be skipped there.
        if (answer.value("method", "") == "Page.loadEventFired")
            m_loaded = true;
        // Drops events and any late answer to an earlier request, whose id is lower.
        if (!answer.contains("id") || answer["id"] != id)
            continue;
        if (answer.contains("error")) {
            ADD_FAILURE() << method << ": " << answer["error"].dump();
            return nullptr;
        }
        return answer.value("result", Json::object());
    }
    ADD_FAILURE() << "Chromium did not answer " << method;
    return nullptr;
}

void HeadlessBrowser::open(const std::string& url)
{
    // By way of an empty page, so that an address that differs from the
    // one open only in its #fragment loads anew.
    if (m_loaded)
        load("about:blank");
    load(url);
    settle();
}

void HeadlessBrowser::load(const std::string& url)
{
    // Cleared before navigating, since the load event may already arrive while call() waits for
    // the navigation's answer.
    m_loaded = false;
    call("Page.navigate", {{"url", url}});
    // The load event comes among the answers to calls; a call now and then
    // takes it in.
    const Clock::time_point end = Clock::now() + kLongestCall;
    while (!m_loaded && Clock::now() < end) {
        ::usleep(20000);
        call("Runtime.evaluate", {{"expression", "0"}});
    }
    EXPECT_TRUE(m_loaded) << url << " did not load";
}

Json HeadlessBrowser::evaluate(const std::string& expression)
{
    // returnByValue asks for the value itself as JSON rather than a handle to an object in the
    // page.
    const Json result = call("Runtime.evaluate",
                             {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    if (result.is_null())
        return nullptr;
    // A script that throws still gets a normal protocol answer, so call() does not report it and
    // it is caught here.
    if (result.contains("exceptionDetails")) {
        ADD_FAILURE() << expression << ": " << result["exceptionDetails"].dump();
        return nullptr;
    }
    // An undefined result has no "value" member and becomes null.
    return result["result"].value("value", Json());
}

void HeadlessBrowser::settle()
{
    // Without its scripts the page runs no callback, so the pictures are
    // waited for by asking.
    if (!m_scripts) {
        const Clock::time_point end = Clock::now() + kLongestCall;
        // A failed evaluation gives null, which is not true either, so the loop goes on until the
        // deadline.
        while (evaluate("Array.from(document.images).every(i => i.complete)") != true && Clock::now() < end)
            ::usleep(20000);
        return;
    }
    // decode() rejects for a broken picture; the catch keeps that from ending the wait for the
    // others. The second frame callback runs only after the frame of the first, so changes made
    // before it have been drawn.
    evaluate("Promise.all(Array.from(document.images).map(i => i.decode().catch(() => null)))"
             ".then(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))))");
}

void HeadlessBrowser::key(const std::string& key)
{
    call("Input.dispatchKeyEvent", keyEvent(key, "keyDown"));
    call("Input.dispatchKeyEvent", keyEvent(key, "keyUp"));
    settle();
}

void HeadlessBrowser::mouse(const char* type, double x, double y, int buttons)
{
    // buttons is the mask of buttons held during the event: 1 for the left one, 0 for none.
    call("Input.dispatchMouseEvent",
         {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"buttons", buttons}, {"clickCount", 1}});
}

void HeadlessBrowser::click(double x, double y)
{
    mouse("mouseMoved", x, y, 0);
    mouse("mousePressed", x, y, 1);
    mouse("mouseReleased", x, y, 0);
    settle();
}

void HeadlessBrowser::drag(double fromX, double fromY, double toX, double toY)
{
    mouse("mouseMoved", fromX, fromY, 0);
    mouse("mousePressed", fromX, fromY, 1);
    // Moves in eighths with the button held, so the page sees a path and not a jump: from 0 to 80
    // it passes 10, 20 and so on. Step 8 lands exactly on the target before the release.
    for (int step = 1; step <= 8; ++step)
        mouse("mouseMoved", fromX + (toX - fromX) * step / 8, fromY + (toY - fromY) * step / 8, 1);
    mouse("mouseReleased", toX, toY, 0);
    settle();
}

void HeadlessBrowser::screenshot(const std::string& path)
{
    const Json shot = call("Page.captureScreenshot", {{"format", "png"}});
    std::ofstream out(path, std::ios::binary);
    // A failed call leaves an empty file; the check below covers only the writing, as the call has
    // reported its own failure.
    out << fromBase64(shot.is_object() ? shot.value("data", "") : "");
    EXPECT_TRUE(static_cast<bool>(out)) << path;
}

#pragma once
// Headless Chromium driven as a person would use it: a page opened at a
// window size (with its scripts, or with them disabled as a strict CI
// server's policy would), script evaluated in it to read what it shows,
// keys pressed, the mouse clicked and dragged, screenshots taken. It speaks
// the DevTools protocol over a pair of pipes (--remote-debugging-pipe), so
// nothing listens on the network. A protocol error or a call that takes too
// long fails the test and gives a null value, never a hang.

#include <sys/types.h>

#include <nlohmann/json.hpp>

#include <string>

#include "BmpBuilder.h"

class HeadlessBrowser {
public:
    // `chromium`: the program; the window is width x height CSS pixels, one
    // screen pixel each.
    HeadlessBrowser(const std::string& chromium, int width, int height, bool scripts = true);
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Opens `url` and waits for its load event and its pictures.
    void open(const std::string& url);
    // The value of a script expression (a promise's result once it settles).
    nlohmann::json evaluate(const std::string& expression);
    // Waits until every picture in the page is decoded and two frames drawn.
    void settle();

    // Presses and releases a key: a character ("n", "5", " ", "+") or a key
    // name ("Escape", "ArrowRight", "PageDown").
    void key(const std::string& key);
    void click(double x, double y);
    void drag(double fromX, double fromY, double toX, double toY);

    // Writes a PNG of the window to `path`.
    void screenshot(const std::string& path);

private:
    nlohmann::json call(const std::string& method, nlohmann::json params = nlohmann::json::object());
    bool send(const nlohmann::json& message);
    bool receive(nlohmann::json& message);
    void mouse(const char* type, double x, double y, int buttons);
    void load(const std::string& url);

    TempDir m_profile;
    pid_t m_pid = -1;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    std::string m_pending;
    std::string m_session;
    int m_nextId = 0;
    bool m_scripts;
    bool m_loaded = false; // the load event came
};

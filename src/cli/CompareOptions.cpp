#include "CompareOptions.h"

#include <charconv>
#include <set>

namespace {

struct MethodEntry {
    const char* name;
    CompareMethod method;
};

constexpr MethodEntry kMethods[] = {
    {"exact", CompareMethod::Exact},
    {"tolerant", CompareMethod::Tolerant},
    {"neighbourhood", CompareMethod::Neighbourhood},
};

// A whole decimal integer within [low, high], or nothing.
std::optional<int> parseInteger(const std::string& text, int low, int high)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : m_args(args) {}

    ParsedCommandLine run()
    {
        bool optionsEnded = false;
        for (m_next = 0; m_next < m_args.size() && m_result.error.empty();) {
            const std::string& arg = m_args[m_next++];
            if (optionsEnded || arg.size() < 2 || arg[0] != '-')
                m_files.push_back(arg);
            else if (arg == "--")
                optionsEnded = true;
            else if (!option(arg) || isFinal())
                break;
        }
        if (m_result.error.empty() && m_result.action == ParsedCommandLine::Action::Compare)
            takeFiles();
        if (!m_result.error.empty())
            m_result.action = ParsedCommandLine::Action::UsageError;
        return m_result;
    }

private:
    bool isFinal() const
    {
        return m_result.action == ParsedCommandLine::Action::Help ||
               m_result.action == ParsedCommandLine::Action::Version;
    }

    bool fail(std::string error)
    {
        m_result.error = std::move(error);
        return false;
    }

    // Handles one option. False when it was a usage error.
    bool option(const std::string& arg)
    {
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        std::optional<std::string> inlineValue;
        if (equals != std::string::npos)
            inlineValue = arg.substr(equals + 1);

        if (name == "--help" || name == "-h")
            return flag(name, inlineValue, [&] { m_result.action = ParsedCommandLine::Action::Help; });
        if (name == "--version")
            return flag(name, inlineValue, [&] { m_result.action = ParsedCommandLine::Action::Version; });
        if (name == "--json")
            return flag(name, inlineValue, [&] { m_result.options.json = true; });
        if (name == "-s" || name == "--quiet")
            return flag("--quiet", inlineValue, [&] { m_result.options.quiet = true; });
        if (name == "--method" || name == "--luminance" || name == "--range" || name == "--map" ||
            name == "--masked")
            return valued(name, inlineValue);
        return fail("unknown option " + arg);
    }

    template <class Apply>
    bool flag(const std::string& name, const std::optional<std::string>& inlineValue, Apply apply)
    {
        if (inlineValue)
            return fail("option " + name + " takes no value");
        if (!firstTime(name))
            return false;
        apply();
        return true;
    }

    bool firstTime(const std::string& name)
    {
        if (!m_seen.insert(name).second)
            return fail("option " + name + " given more than once");
        return true;
    }

    bool valued(const std::string& name, std::optional<std::string> value)
    {
        if (!firstTime(name))
            return false;
        if (!value) {
            if (m_next >= m_args.size())
                return fail("option " + name + " needs a value");
            value = m_args[m_next++];
        }
        CompareOptions& o = m_result.options;
        if (name == "--method")
            return method(*value);
        if (name == "--luminance")
            return integer(name, *value, 0, 255, o.luminance);
        if (name == "--range")
            return integer(name, *value, 0, 8, o.range);
        if (value->empty())
            return fail("option " + name + " needs a file name");
        (name == "--map" ? o.mapPath : o.maskedPath) = *value;
        return true;
    }

    bool method(const std::string& value)
    {
        for (const MethodEntry& entry : kMethods)
            if (value == entry.name) {
                m_result.options.method = entry.method;
                return true;
            }
        return fail("unknown method '" + value + "' (exact, tolerant or neighbourhood)");
    }

    bool integer(const std::string& name, const std::string& value, int low, int high, int& out)
    {
        const std::optional<int> parsed = parseInteger(value, low, high);
        if (!parsed)
            return fail("option " + name + " needs a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not '" + value + "'");
        out = *parsed;
        return true;
    }

    void takeFiles()
    {
        if (m_files.size() < 2) {
            fail(m_files.empty() ? "missing the two file names" : "missing the second file name");
            return;
        }
        if (m_files.size() > 2) {
            fail("too many file names (" + m_files[2] + ")");
            return;
        }
        CompareOptions& o = m_result.options;
        o.first = m_files[0];
        o.second = m_files[1];
        if (o.mapPath && o.maskedPath && *o.mapPath == *o.maskedPath)
            fail("--map and --masked name the same file");
    }

    const std::vector<std::string>& m_args;
    std::size_t m_next = 0;
    std::vector<std::string> m_files;
    std::set<std::string> m_seen;
    ParsedCommandLine m_result{ParsedCommandLine::Action::Compare, {}, {}};
};

} // namespace

const char* MethodName(CompareMethod method)
{
    for (const MethodEntry& entry : kMethods)
        if (entry.method == method)
            return entry.name;
    return "?";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    return Parser(args).run();
}

/*
 * Turns the argument list into a ParsedCommandLine, or into an error of one line. Parser::run()
 * goes through the arguments once, left to right: option() sends the known ones to flag() or
 * valued(), which note the name in m_seen and store the value in m_result.options, and the file
 * names collect in m_files. Only after that does takeFiles() check how many files the mode takes
 * and which options go together, so these checks see the whole command line. The first error stops
 * the reading and ends as UsageError; help and version stop it too and skip those checks.
 */
#include "CompareOptions.h"

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <set>

namespace {

// A value of an option that takes one of a few names.
template <class Value>
struct Named {
    const char* name;
    Value value;
};

// Looks a name up by exact, case-sensitive match. An unknown name gives nothing, and the caller
// words the error. N is deduced from the array, so a table can grow without a count to keep.
template <class Value, std::size_t N>
std::optional<Value> valueNamed(const Named<Value> (&table)[N], const std::string& name)
{
    for (const Named<Value>& entry : table)
        if (name == entry.name)
            return entry.value;
    return std::nullopt;
}

// Read in both directions: valueNamed() turns a typed name into a method and MethodName() turns a
// method back into its name. The error text in method() spells the names out separately, so it has
// to change along with the table.
constexpr Named<CompareMethod> kMethods[] = {
    {"exact", CompareMethod::Exact},
    {"tolerant", CompareMethod::Tolerant},
    {"neighbourhood", CompareMethod::Neighbourhood},
};

// A whole decimal integer within [low, high], or nothing.
template <class Integer>
std::optional<Integer> parseInteger(const std::string& text, Integer low, Integer high)
{
    Integer value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // std::from_chars skips no spaces, takes no plus sign and stops at the first character it
    // cannot use: for "12x" it reads 12, but stop is not end, so the text is refused. A number too
    // large for Integer comes back as an error and does not wrap.
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// A percentage from 0 to 100 with at most two decimals ("99", "99.5",
// "99.95"), in hundredths, or nothing.
std::optional<int64_t> parsePercentage(const std::string& text)
{
    // Without a point, find() gives npos and substr(0, npos) is the whole text.
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // A point needs one or two characters after it and at least one before it, so "99." and ".5"
    // are both refused.
    if (whole.empty() || whole.size() > 3 || (point != std::string::npos && (fraction.empty() || fraction.size() > 2)))
        return std::nullopt;
    const auto wholeValue = parseInteger<int64_t>(whole, 0, 100);
    const auto fractionValue = fraction.empty() ? std::optional<int64_t>(0) : parseInteger<int64_t>(fraction, 0, 99);
    if (!wholeValue || !fractionValue)
        return std::nullopt;
    // A single decimal counts tenths, each worth ten hundredths: "99.5" gives 9900 + 50 = 9950,
    // and "99.95" gives 9900 + 95 = 9995. Staying in integers keeps the limit exact.
    const int64_t hundredths = *wholeValue * 100 + *fractionValue * (fraction.size() == 1 ? 10 : 1);
    // Both parts can be in range and the sum still too large: "100.01" gives 10001.
    if (hundredths > 10000)
        return std::nullopt;
    return hundredths;
}

constexpr Named<MapStyle> kMapStyles[] = {
    {"plain", MapStyle::Plain},
    {"three-state", MapStyle::ThreeState},
};

// Serves one command line: m_files, m_seen and m_result fill up as it goes and are not reset, so
// run() is for a single call. The arguments are held by reference and must outlive the parser.
class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : m_args(args) {}

    ParsedCommandLine run()
    {
        bool optionsEnded = false;
        // The loop header has no step because valued() also moves m_next, past a value that stands
        // in an argument of its own.
        for (m_next = 0; m_next < m_args.size() && m_result.error.empty();) {
            const std::string& arg = m_args[m_next++];
            // A lone "-" and an empty argument count as file names, and so does everything after
            // "--".
            if (optionsEnded || arg.size() < 2 || arg[0] != '-')
                m_files.push_back(arg);
            else if (arg == "--")
                optionsEnded = true;
            else if (!option(arg) || isFinal())
                break;
        }
        // Help and version need no files, and whatever follows them has not been read.
        if (m_result.error.empty() && !isFinal())
            takeFiles();
        // fail() sets only the text; the action is changed here, in one place, whatever mode was
        // chosen before.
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

    // Returns false so that a caller can record the error and leave in one statement. A second
    // call would replace the first text.
    bool fail(std::string error)
    {
        m_result.error = std::move(error);
        return false;
    }

    // Handles one option. False when it was a usage error.
    bool option(const std::string& arg)
    {
        // The split is at the first "=", so a value may hold more of them: "--map=a=b.png" gives
        // "a=b.png".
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
        // Both spellings are noted as --quiet, so -s together with --quiet counts as given twice.
        if (name == "-s" || name == "--quiet")
            return flag("--quiet", inlineValue, [&] { m_result.options.quiet = true; });
        if (name == "--batch" || name == "--merge")
            return flag(name, inlineValue, [&] {
                // firstTime() has already refused a repeated --batch or --merge, so a changed
                // action here means the other mode was given. The action is still assigned after
                // the failure; the test of the error behind flag() is what makes option() return
                // false.
                if (m_result.action != ParsedCommandLine::Action::Compare)
                    fail("--batch and --merge cannot be used together");
                m_result.action = name == "--batch" ? ParsedCommandLine::Action::Batch
                                                    : ParsedCommandLine::Action::Merge;
            }) && m_result.error.empty();
        // -jN as well as -j N.
        if (arg.size() > 2 && arg.compare(0, 2, "-j") == 0 && arg[2] != '=')
            return valued("--jobs", arg.substr(2));
        // "-j=4" comes through here with "4" as its inline value, because the test above leaves
        // out "=".
        if (name == "-j" || name == "--jobs")
            return valued("--jobs", inlineValue);
        if (name == "--shard" || name == "--junit" || name == "--report")
            return valued(name, inlineValue);
        if (name == "--method" || name == "--luminance" || name == "--range" || name == "--map" ||
            name == "--masked" || name == "--map-style" || name == "--ignore" || name == "--json-schema" ||
            name == "--regions" || name == "--max-unmatched" || name == "--min-rate")
            return valued(name, inlineValue);
        return fail("unknown option " + arg);
    }

    // apply runs only when the option has no "=value" and is the first of its name, so a refused
    // flag changes no option.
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
        // insert() tells whether the name was new, so one call both tests and notes it.
        // firstSeen() and the checks of combinations read the same set, so an option they look for
        // must be noted under its long name.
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
            // The next argument is taken as the value whatever it looks like: "--map --json" names
            // a file "--json".
            value = m_args[m_next++];
        }
        CompareOptions& o = m_result.options;
        if (name == "--method")
            return method(*value);
        if (name == "--map-style")
            return mapStyle(*value);
        if (name == "--luminance")
            return integer(name, *value, 0, 255, o.luminance);
        if (name == "--range")
            return integer(name, *value, 0, 8, o.range);
        if (name == "--json-schema")
            return integer(name, *value, 1, kLatestJsonSchema, o.jsonSchema);
        if (name == "--regions")
            return integer(name, *value, 0, kMostRegions, o.regions);
        // "-j" is only for the error text; the option is noted as --jobs.
        if (name == "--jobs")
            return integer("-j", *value, 1, kMostJobs, o.jobs);
        if (name == "--shard")
            return shard(*value);
        if (name == "--max-unmatched") {
            // Parsed here because integer() stores an int, while this limit may use the full range
            // of int64_t.
            const auto limit = parseInteger<int64_t>(*value, 0, INT64_MAX);
            if (!limit)
                return fail("option --max-unmatched needs a whole number of pixels, 0 or more, not '" + *value + "'");
            o.maxUnmatched = limit;
            return true;
        }
        if (name == "--min-rate") {
            o.minRateHundredths = parsePercentage(*value);
            if (!o.minRateHundredths)
                return fail("option --min-rate needs a percentage from 0 to 100 with at most two decimals, not '" +
                            *value + "'");
            return true;
        }
        // Only options that name a file should get this far. A name without a case of its own
        // would end in the last branch, o.ignorePath, so a new option needs its case above this
        // point.
        if (value->empty())
            return fail("option " + name + " needs a file name");
        (name == "--map"      ? o.mapPath
         : name == "--masked" ? o.maskedPath
         : name == "--junit"  ? o.junitPath
         : name == "--report" ? o.reportPath
                              : o.ignorePath) = *value;
        return true;
    }

    // K/N with 1 <= K <= N.
    bool shard(const std::string& value)
    {
        const std::size_t slash = value.find('/');
        // Without a slash the count is read from the whole text, but the index stays empty and the
        // value is refused. "2/4" gives index 2 and count 4; "5/4" fails because the index is
        // above the count.
        const auto count = parseInteger<int>(value.substr(slash == std::string::npos ? 0 : slash + 1), 1, kMostShards);
        const auto index = slash == std::string::npos ? std::nullopt : parseInteger<int>(value.substr(0, slash), 1, kMostShards);
        if (!count || !index || *index > *count)
            return fail("option --shard needs K/N, this machine's share K of N, 1 <= K <= N, not '" + value + "'");
        m_result.options.shardIndex = *index;
        m_result.options.shardCount = *count;
        return true;
    }

    bool method(const std::string& value)
    {
        if (const auto method = valueNamed(kMethods, value)) {
            m_result.options.method = *method;
            return true;
        }
        return fail("unknown method '" + value + "' (exact, tolerant or neighbourhood)");
    }

    bool mapStyle(const std::string& value)
    {
        if (const auto style = valueNamed(kMapStyles, value)) {
            m_result.options.mapStyle = *style;
            return true;
        }
        return fail("unknown map style '" + value + "' (plain or three-state)");
    }

    bool integer(const std::string& name, const std::string& value, int low, int high, int& out)
    {
        // On failure out is left alone and keeps the value it had.
        const std::optional<int> parsed = parseInteger(value, low, high);
        if (!parsed)
            return fail("option " + name + " needs a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not '" + value + "'");
        out = *parsed;
        return true;
    }

    void takeFiles()
    {
        // The mode decides what the file names mean. Merge and batch leave early, so everything
        // after them concerns a single pair.
        if (m_result.action == ParsedCommandLine::Action::Merge) {
            takeShards();
            return;
        }
        if (m_result.action == ParsedCommandLine::Action::Batch) {
            takeFolders();
            return;
        }
        if (const char* folderOption = firstSeen({"--jobs", "--shard", "--junit", "--report"})) {
            // The names are compared as std::string because == on two const char* compares
            // addresses, not text.
            fail(std::string(folderOption == std::string("--jobs") ? "-j" : folderOption) + " needs --batch" +
                 (folderOption == std::string("--junit") || folderOption == std::string("--report") ? " or --merge"
                                                                                                    : ""));
            return;
        }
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
        else
            checkCombinations();
    }

    // The first of `names` that was given, or null.
    const char* firstSeen(std::initializer_list<const char*> names) const
    {
        // The order is that of the list, not of the command line, so with several of them given
        // the list decides which one the error names.
        for (const char* name : names)
            if (m_seen.count(name) != 0)
                return name;
        return nullptr;
    }

    void takeFolders()
    {
        if (m_files.size() != 2) {
            fail(m_files.size() < 2 ? "--batch needs two folders: EXPECTED_DIR ACTUAL_DIR"
                                    : "too many folders (" + m_files[2] + ")");
            return;
        }
        m_result.options.first = m_files[0];
        m_result.options.second = m_files[1];
        // --json-schema may stand beside --batch as long as it asks for the latest one: 2 passes,
        // 1 is refused.
        if (const char* single = firstSeen({"--map", "--masked", "--map-style"}))
            fail(std::string(single) + " cannot be used with --batch (--report writes the pictures)");
        else if (m_seen.count("--json-schema") != 0 && m_result.options.jsonSchema != kLatestJsonSchema)
            fail("--batch prints JSON schema " + std::to_string(kLatestJsonSchema) + " only");
    }

    void takeShards()
    {
        if (m_files.empty()) {
            fail("--merge needs the results of the shards (JSON Lines files or report folders)");
            return;
        }
        m_result.options.shards = m_files;
        // Refuses the options that steer a comparison. --json, --quiet, --junit and --report are
        // not in the list and stay usable with --merge.
        if (const char* comparing = firstSeen({"--method", "--luminance", "--range", "--map", "--masked", "--map-style",
                                               "--ignore", "--json-schema", "--regions", "--max-unmatched",
                                               "--min-rate", "--jobs", "--shard"}))
            fail(std::string(comparing == std::string("--jobs") ? "-j" : comparing) +
                 " cannot be used with --merge: the shards have compared already");
    }

    // Options that only mean something beside another one.
    void checkCombinations()
    {
        // m_seen is asked because an option's value alone cannot tell a default from the same
        // value typed out. The schema starts at 2, so --regions passes with --json alone.
        const CompareOptions& o = m_result.options;
        if (m_seen.count("--map-style") != 0 && !o.mapPath)
            fail("--map-style needs --map");
        else if (m_seen.count("--json-schema") != 0 && !o.json)
            fail("--json-schema needs --json");
        else if (m_seen.count("--regions") != 0 && (!o.json || o.jsonSchema < 2))
            fail("--regions needs --json with schema 2");
    }

    const std::vector<std::string>& m_args;
    std::size_t m_next = 0;
    std::vector<std::string> m_files;
    std::set<std::string> m_seen;
    // Starts as Compare and not as the struct's default, UsageError, so that a command line
    // without a mode option compares one pair.
    ParsedCommandLine m_result{ParsedCommandLine::Action::Compare, {}, {}};
};

} // namespace

const char* MethodName(CompareMethod method)
{
    for (const Named<CompareMethod>& entry : kMethods)
        if (entry.value == method)
            return entry.name;
    // Reached only by a value that has no entry in kMethods.
    return "?";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    // The parser lives only for this statement; run() returns the result by value, so nothing
    // refers to the parser afterwards.
    return Parser(args).run();
}

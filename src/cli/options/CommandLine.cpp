/*
 * Turns the arguments into one CommandLine value: the options of the chosen mode, a request for
 * help or the version, or an error with its reason. Parser reads the arguments once from left to
 * right, looks each option up in the table, stores its value and collects the rest as file names.
 * Only after the last argument does it check that options, mode, method and file names fit
 * together, so those checks do not depend on the order of typing. The first failure ends the work
 * and is the one reported.
 */
#include "options/CommandLine.h"

#include <optional>
#include <set>
#include <span>

#include "options/OptionTable.h"
#include "options/OptionValues.h"

namespace {

// An argument split into the option it names and the value given in it.
struct Spelled {
    const OptionRow* row = nullptr;
    // Empty optional when the argument holds no value, but an empty string for "--name=":
    // valueOf() reads the next argument only in the first case.
    std::optional<std::string> value;
};

Spelled spelled(const std::string& arg, std::span<const OptionRow> table)
{
    // "-j4": a short option's value right after its letter.
    if (arg.size() > 2 && arg[1] != '-' && arg[2] != '=') {
        // A letter that is unknown or takes no value falls through, and the whole argument is then
        // looked up as a name.
        const OptionRow* row = FindOption(arg.substr(0, 2), table);
        if (row != nullptr && row->kind != ValueKind::None)
            return {row, arg.substr(2)};
    }
    // Only the first "=" splits, so "--name=a=b" gives the value "a=b"; without one, substr up to
    // npos keeps the whole argument.
    const std::size_t equals = arg.find('=');
    Spelled s{FindOption(arg.substr(0, equals), table), std::nullopt};
    if (equals != std::string::npos)
        s.value = arg.substr(equals + 1);
    return s;
}

// Good for one run(): the files, given options and failure state gathered on the way are not
// reset. It keeps a reference to the arguments and a view of the table, which must both outlive
// it.
class Parser {
public:
    Parser(const std::vector<std::string>& args, std::span<const OptionRow> table) : m_args(args), m_table(table) {}

    CommandLine run()
    {
        bool optionsEnded = false;
        for (m_next = 0; m_next < m_args.size() && !m_failed && !m_final;) {
            // m_next moves on before option() is called, so that valueOf() finds the following
            // argument there and can consume it. For "-j", "4", "a" it is 1 when option() runs and
            // 2 afterwards, and the loop goes on with "a".
            const std::string& arg = m_args[m_next++];
            // A lone "-" and an empty argument count as file names, as does everything after "--".
            if (optionsEnded || arg.size() < 2 || arg[0] != '-')
                m_files.push_back(arg);
            else if (arg == "--")
                optionsEnded = true;
            else
                option(arg);
        }
        // The loop stops at the first failure or final request, so whichever of a bad option and
        // --help is typed first decides the answer.
        if (m_failed)
            return m_error;
        if (m_final)
            return *m_final;
        return finish();
    }

private:
    // Keeps the first reason only. It does not leave the caller, which has to return by itself.
    void fail(std::string reason)
    {
        if (!m_failed)
            m_error.reason = std::move(reason);
        m_failed = true;
    }

    void option(const std::string& arg)
    {
        const Spelled s = spelled(arg, m_table);
        if (s.row == nullptr)
            return fail("unknown option " + arg);
        const OptionRow& row = *s.row;
        const std::string name = row.name;
        if (row.kind == ValueKind::None && s.value)
            return fail("option " + name + " takes no value");
        // The row is recorded before its value is read. Since rows are compared by address, two
        // spellings that lead to the same row count as one option given twice.
        if (!m_given.insert(&row).second && !row.repeatable)
            return fail("option " + name + " given more than once");
        // An option without a value gets a default OptionValue, so that apply() still runs for it;
        // an empty optional here means valueOf() has already failed.
        const std::optional<OptionValue> value = row.kind == ValueKind::None ? OptionValue{} : valueOf(row, s.value);
        if (value)
            apply(row, *value);
    }

    // The option's value from the argument or the next one; nothing after a
    // failure.
    std::optional<OptionValue> valueOf(const OptionRow& row, std::optional<std::string> text)
    {
        if (!text) {
            if (m_next >= m_args.size()) {
                fail("option " + std::string(row.name) + " needs a value");
                return std::nullopt;
            }
            // The next argument is taken whatever it looks like, even when it starts with "-".
            text = m_args[m_next++];
        }
        std::string refusal;
        std::optional<OptionValue> value = ParseOptionValue(row, *text, refusal);
        if (!value)
            fail(refusal);
        return value;
    }

    void apply(const OptionRow& row, const OptionValue& value)
    {
        switch (row.effect) {
        case Effect::Store: row.store(m_options, value); return;
        case Effect::Help: m_final = ShowHelp{}; return;
        case Effect::Version: m_final = ShowVersion{}; return;
        case Effect::SelectMode:
            // Reached with a mode already chosen, this is a conflict; m_modeRow keeps the earlier
            // row so that the message can name both.
            if (m_modeRow != nullptr)
                return fail(modesTogether(*m_modeRow, row));
            m_mode = row.selects;
            m_modeRow = &row;
            return;
        }
    }

    // "--batch and --merge cannot be used together", in table order.
    static std::string modesTogether(const OptionRow& a, const OptionRow& b)
    {
        // Both rows lie in the same table, so their addresses give its order and the message reads
        // the same whichever was typed first.
        const bool inOrder = &a < &b;
        return std::string(inOrder ? a.name : b.name) + " and " + (inOrder ? b.name : a.name) +
               " cannot be used together";
    }

    // A name the table lacks gives a null row, which is never in m_given, so the answer is then
    // false.
    bool given(const char* name) const { return m_given.count(FindOption(name, m_table)) != 0; }

    // The first option given that `mode` does not accept, in table order:
    // why not; empty when there is none.
    std::string refusedOption(Mode mode) const
    {
        for (const OptionRow& row : m_table) {
            if (m_given.count(&row) == 0 || row.modes.has(mode))
                continue;
            // No option stands for single mode, so the message names the modes that would accept
            // the row instead.
            if (mode == Mode::Single)
                return std::string(row.spokenName()) + " needs " + selectorsOf(row);
            for (const ModeRow& m : ModeTable())
                if (m.mode == mode)
                    return std::string(row.spokenName()) + " cannot be used with " + m.option + m.refusal;
        }
        return {};
    }

    // The first option given that the chosen method does not take, in table
    // order: why not; empty when there is none.
    std::string refusedForMethod() const
    {
        // Read after every option is stored, so --method may come before or after the options that
        // depend on it.
        const bool perceptual = m_options.comparison.settings.method == CompareMethod::Perceptual;
        for (const OptionRow& row : m_table) {
            if (m_given.count(&row) == 0)
                continue;
            if (row.methods == ForMethods::Perceptual && !perceptual)
                return std::string(row.spokenName()) + " needs --method perceptual";
            if (row.methods == ForMethods::NotPerceptual && perceptual)
                return std::string(row.spokenName()) + " cannot be used with --method perceptual";
        }
        return {};
    }

    // "--batch or --merge": the options that select the modes `row` needs.
    static std::string selectorsOf(const OptionRow& row)
    {
        std::string names;
        for (const ModeRow& m : ModeTable())
            if (row.modes.has(m.mode))
                names += (names.empty() ? "" : " or ") + std::string(m.option);
        return names;
    }

    // Each finisher either calls fail() or sets m_result, so m_failed must be looked at before the
    // result is returned.
    CommandLine finish()
    {
        switch (m_mode) {
        case Mode::Single: finishSingle(); break;
        case Mode::Batch: finishBatch(); break;
        case Mode::Merge: finishMerge(); break;
        case Mode::Approve: finishApprove(); break;
        }
        if (m_failed)
            return m_error;
        return m_result;
    }

    void finishSingle()
    {
        // Options are checked before the file names are counted, so an option of another mode is
        // reported even when names are missing too.
        if (std::string refusal = refusedOption(Mode::Single); !refusal.empty())
            return fail(refusal);
        if (std::string refusal = refusedForMethod(); !refusal.empty())
            return fail(refusal);
        if (m_files.size() < 2)
            return fail(m_files.empty() ? "missing the two file names" : "missing the second file name");
        if (m_files.size() > 2)
            return fail("too many file names (" + m_files[2] + ")");
        const PairOutputs& out = m_options.pair;
        if (out.mapPath && out.maskedPath && *out.mapPath == *out.maskedPath)
            return fail("--map and --masked name the same file");
        // Options that only mean something beside another one.
        if (given("--map-style") && !out.mapPath)
            return fail("--map-style needs --map");
        if (given("--json-schema") && !out.json)
            return fail("--json-schema needs --json");
        if (given("--regions") && (!out.json || out.jsonSchema < 2))
            return fail("--regions needs --json with schema 2");
        m_result = SingleOptions{m_options.comparison, out, m_files[0], m_files[1]};
    }

    void finishBatch()
    {
        if (m_files.size() != 2)
            return fail(m_files.size() < 2 ? "--batch needs two folders: EXPECTED_DIR ACTUAL_DIR"
                                           : "too many folders (" + m_files[2] + ")");
        if (std::string refusal = refusedOption(Mode::Batch); !refusal.empty())
            return fail(refusal);
        if (std::string refusal = refusedForMethod(); !refusal.empty())
            return fail(refusal);
        // Tests the stored schema, not whether the option was given, so naming the latest schema
        // explicitly is accepted.
        if (m_options.pair.jsonSchema != kLatestJsonSchema)
            return fail("--batch prints JSON schema " + std::to_string(kLatestJsonSchema) + " only");
        m_result = BatchOptions{m_options.comparison, m_options.suite, m_files[0], m_files[1], m_options.jobs,
                                m_options.shard};
    }

    void finishMerge()
    {
        if (m_files.empty())
            return fail("--merge needs the results of the shards (JSON Lines files or report folders)");
        if (std::string refusal = refusedOption(Mode::Merge); !refusal.empty())
            return fail(refusal);
        // Only the suite options and the names go on; the comparison settings in m_options are not
        // passed to a merge.
        m_result = MergeOptions{m_options.suite, m_files};
    }

    void finishApprove()
    {
        // The three names are told apart by position alone: results, expected folder, actual
        // folder.
        if (m_files.size() != 3)
            return fail(m_files.size() < 3 ? "--approve needs RESULTS EXPECTED_DIR ACTUAL_DIR"
                                            : "too many names (" + m_files[3] + ")");
        if (std::string refusal = refusedOption(Mode::Approve); !refusal.empty())
            return fail(refusal);
        m_result = ApproveOptions{m_files[0], m_files[1], m_files[2], m_options.approve, m_options.suite.quiet};
    }

    const std::vector<std::string>& m_args;
    std::span<const OptionRow> m_table;
    std::size_t m_next = 0;
    std::vector<std::string> m_files;
    // Points into m_table's rows and never holds null, as unknown options fail before they are
    // inserted.
    std::set<const OptionRow*> m_given;
    GivenOptions m_options;
    Mode m_mode = Mode::Single;
    // Null until an option selects a mode; m_mode alone cannot show that, since it starts as
    // Single.
    const OptionRow* m_modeRow = nullptr;
    std::optional<CommandLine> m_final; // --help or --version
    bool m_failed = false;
    CommandLineError m_error;
    CommandLine m_result;
};

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    return ParseCommandLineWith(OptionTable(), args);
}

// Takes the table as a parameter; the Parser lives only for this expression, so args and table
// need to last no longer than the call.
CommandLine ParseCommandLineWith(std::span<const OptionRow> table, const std::vector<std::string>& args)
{
    return Parser(args, table).run();
}

#pragma once
// The options of ortlan-compare in one table: each row names an option, says
// what value it takes, which modes accept it, how its value is stored, and
// its lines in --help. The parser (CommandLine.cpp), the modes' rules and the
// help text all read this table; adding an option is adding a row.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "options/Options.h"

// What the command is asked to do. A mode other than Single is chosen by an
// option of the table (a row with Effect::SelectMode).
enum class Mode : uint8_t { Single, Batch, Merge, Approve };

// A set of modes.
class Modes {
public:
    constexpr Modes() = default;
    constexpr Modes(Mode mode) : m_bits(bit(mode)) {}
    constexpr Modes operator|(Modes other) const { return Modes(static_cast<uint8_t>(m_bits | other.m_bits)); }
    constexpr bool has(Mode mode) const { return (m_bits & bit(mode)) != 0; }

private:
    constexpr explicit Modes(uint8_t bits) : m_bits(bits) {}
    static constexpr uint8_t bit(Mode mode) { return static_cast<uint8_t>(1u << static_cast<unsigned>(mode)); }
    uint8_t m_bits = 0;
};

inline constexpr Modes kEveryMode = Modes(Mode::Single) | Mode::Batch | Mode::Merge | Mode::Approve;
inline constexpr Modes kComparingModes = Modes(Mode::Single) | Mode::Batch;
inline constexpr Modes kResultModes = Modes(Mode::Single) | Mode::Batch | Mode::Merge; // they print results

// The value an option takes.
enum class ValueKind {
    None,       // a flag
    Integer,    // a whole number from `low` to `high`
    Choice,     // one of `choices` by name
    PixelCount, // a whole number of pixels, 0 or more
    Percentage, // 0 to 100 with at most two decimals, stored in hundredths
    Share,      // K/N, 1 <= K <= N <= `high`
    FileName,   // any text but the empty one
    Pattern,    // a glob pattern, any text but the empty one
    Rectangle,  // X,Y,W,H: X and Y 0 or more, W and H 1 or more
    Threshold,  // 0 to 1 with at most three decimals, stored in thousandths
};

// The methods an option means something with; the others refuse it.
enum class ForMethods : uint8_t {
    Any,
    Perceptual,    // only --method perceptual
    NotPerceptual, // every method but perceptual
};

// One name a Choice option accepts, and what it stands for.
struct Choice {
    const char* name;
    int value;
};

// A parsed value: a flag's nothing, an Integer's, a Choice's or a
// Threshold's int, a PixelCount's or a Percentage's int64_t, a FileName's
// text, a Share, a Rectangle's IgnoreRegion.
using OptionValue = std::variant<std::monostate, int, int64_t, std::string, Shard, IgnoreRegion>;

// Everything the options set, gathered before the mode is known; each mode
// takes its part.
struct GivenOptions {
    ComparisonOptions comparison;
    PairOutputs pair;
    SuiteOutputs suite;
    int jobs = 0;
    Shard shard;
    ApproveChoices approve;
};

// What an option does beyond storing its value.
enum class Effect {
    Store,      // only stores its value
    Help,       // prints the help and ends the parsing
    Version,    // prints the version and ends the parsing
    SelectMode, // chooses the mode `selects`
};

// Where the help lists an option.
enum class HelpSection { Comparing, Folders, Approving };

struct OptionRow {
    const char* name;                // "--luminance"
    const char* shortName = nullptr; // "-j"; a short option's value may follow it at once ("-j4")
    // How value errors and the modes' rules name the option; null: `name`.
    const char* label = nullptr;
    ValueKind kind = ValueKind::None;
    int low = 0;  // Integer
    int high = 0; // Integer, Share (the most shares)
    std::span<const Choice> choices = {};
    const char* choiceNoun = nullptr; // Choice: "method" in "unknown method 'x' (...)"
    Modes modes = kEveryMode;         // the modes that accept it
    ForMethods methods = ForMethods::Any;
    Effect effect = Effect::Store;
    Mode selects = Mode::Single; // SelectMode
    bool repeatable = false;     // may be given more than once, each value stored in turn
    void (*store)(GivenOptions&, const OptionValue&) = nullptr;
    HelpSection section = HelpSection::Comparing;
    const char* valueName = nullptr; // in the help: "N" of "--luminance N"
    bool helpUnderLongNames = false; // the help indents it as if it had a short name
    const char* help = "";           // its help lines, '\n' between them

    const char* spokenName() const { return label != nullptr ? label : name; }
};

// A mode that an option selects: the option and why the mode refuses an
// option it does not accept.
struct ModeRow {
    Mode mode;
    const char* option;  // "--batch"
    const char* refusal; // after "X cannot be used with --batch"
};

std::span<const OptionRow> OptionTable();
std::span<const ModeRow> ModeTable();

// The row of `name` (long or short) in `table`, or null.
const OptionRow* FindOption(std::string_view name, std::span<const OptionRow> table = OptionTable());

// The option that selects `mode`, or null for Mode::Single.
const char* ModeOption(Mode mode);

// The help's lines of the options of `section`, in table order.
std::string OptionHelpLines(HelpSection section);

/*
 * Decides whether an override's text may go on to log4cxx, and words the reason when it may not.
 * OverrideRefusal bounds the size, parses the text into a map of keys and values, then has
 * SubstitutionWalk follow the "${...}" references in the values. The walk adds up lengths and
 * levels without building the expanded text, and remembers the result of each name it has
 * followed. An empty string means no objection; the first objection met passes up through the
 * recursion and ends the walk.
 */
#include "logging/OverrideCheck.h"

#include <algorithm>
#include <optional>

namespace taxlink {

namespace {

// log4cxx's properties parser, state for state, over an index rather than erasing each
// character from the front of the text (which is what makes log4cxx's own quadratic).
class PropertiesReader {
  public:
    explicit PropertiesReader(std::string_view content) : content_(content) {}

    // A branch that changes state without calling Next hands the same character to the new state.
    // For "a = 1\r\n", Key takes a, the space leads to Delimiter, the 1 passes unread to Element,
    // and \r stores the pair. The map is moved out at the end, so a reader serves one call.
    std::map<std::string, std::string> Read() {
        char c = 0;
        if (!Next(c))
            return std::move(properties_);
        State state = State::Begin;
        bool more = true;
        while (more) {
            switch (state) {
            case State::Begin:
                // Skipping line breaks here also takes the \n of a CR LF pair, whose \r has
                // already stored the entry.
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                    more = Next(c);
                } else if (c == '#' || c == '!') {
                    state = State::Comment;
                    more = Next(c);
                } else {
                    state = State::Key;
                }
                break;
            case State::Key:
                if (c == '\\') {
                    state = State::KeyEscape;
                } else if (c == '\t' || c == ' ' || c == ':' || c == '=') {
                    // The first blank, colon or equals sign ends the key: "a b=c" gives the key a
                    // the value "b=c".
                    state = State::Delimiter;
                } else if (c == '\n' || c == '\r') {
                    properties_[key_] = std::string();
                    key_.clear();
                    state = State::Begin;
                } else {
                    key_ += c;
                }
                more = Next(c);
                break;
            case State::KeyEscape:
                state = Escape(c, key_, State::Key, State::KeyContinue, State::KeyContinue2);
                more = Next(c);
                break;
            case State::KeyContinue:
            case State::ElementContinue:
                if (c == ' ' || c == '\t')
                    more = Next(c);
                else
                    state = state == State::KeyContinue ? State::Key : State::Element;
                break;
            case State::KeyContinue2:
            case State::ElementContinue2:
                // After a backslash and \r, a \n belongs to the same line break; any other
                // character stays in c for the next state.
                if (c == '\n')
                    more = Next(c);
                state = state == State::KeyContinue2 ? State::KeyContinue : State::ElementContinue;
                break;
            case State::Delimiter:
                // A run of delimiters counts as one, but a line break is not part of it: "a=" at
                // the end of a line stores an empty value and does not take the next line.
                if (c == '\t' || c == ' ' || c == ':' || c == '=')
                    more = Next(c);
                else
                    state = State::Element;
                break;
            case State::Element:
                if (c == '\\') {
                    state = State::ElementEscape;
                } else if (c == '\n' || c == '\r') {
                    properties_[key_] = element_;
                    key_.clear();
                    element_.clear();
                    state = State::Begin;
                } else {
                    element_ += c;
                }
                more = Next(c);
                break;
            case State::ElementEscape:
                state = Escape(c, element_, State::Element, State::ElementContinue,
                               State::ElementContinue2);
                more = Next(c);
                break;
            case State::Comment:
                if (c == '\n' || c == '\r')
                    state = State::Begin;
                more = Next(c);
                break;
            }
        }
        // Stores a last entry that no line break ended. After a complete line key_ is empty, so
        // nothing is added.
        if (!key_.empty())
            properties_[key_] = element_;
        return std::move(properties_);
    }

  private:
    enum class State {
        Begin,
        Key,
        KeyEscape,
        KeyContinue,
        KeyContinue2,
        Delimiter,
        Element,
        ElementEscape,
        ElementContinue,
        ElementContinue2,
        Comment
    };

    bool Next(char& c) {
        if (at_ == content_.size()) {
            c = 0;
            return false;
        }
        c = content_[at_++];
        return true;
    }

    // The character after a backslash: \t, \n and \r stand for themselves, a line break
    // continues the line, any other character is taken as it is.
    static State Escape(char c, std::string& into, State same, State onLf, State onCr) {
        switch (c) {
        case 't':
            into += '\t';
            return same;
        case 'n':
            into += '\n';
            return same;
        case 'r':
            into += '\r';
            return same;
        case '\n':
            return onLf;
        case '\r':
            return onCr;
        default:
            into += c;
            return same;
        }
    }

    std::string_view content_;
    std::size_t at_ = 0;
    std::string key_;
    std::string element_;
    std::map<std::string, std::string> properties_;
};

// The sum sticks at one above the bound, so a later comparison still sees the excess however much
// more is added.
std::uint64_t Saturated(std::uint64_t a, std::uint64_t b) {
    return std::min(a + b, kOverrideMaxExpansion + 1); // both are at most the bound plus one
}

// log4cxx's substitution, followed without doing it: for each "${name}", the system's value
// when it has one, else the file's key, each expanded in turn; a brace left open ends the whole
// value's substitution (log4cxx then keeps the value as it was). What one name expands to is
// the same wherever it is met, so each is followed once.
class SubstitutionWalk {
  public:
    SubstitutionWalk(const std::map<std::string, std::string>& properties,
                     const SystemValueLookup& systemValue)
        : properties_(properties), systemValue_(systemValue) {}

    // The expansion bound holds for the sum over the properties, so values that pass singly can
    // fail together. An unclosed brace is no ground for refusal; what was counted up to it still
    // adds to the sum.
    std::string Refusal() {
        std::uint64_t total = 0;
        for (const auto& entry : properties_) {
            const Outcome outcome = Walk(entry.second, 0);
            if (!outcome.refusal.empty())
                return outcome.refusal;
            // The depth test in Expanded does not count levels below a name already followed. When
            // a name with 3 levels beneath it is met again at depth 5, the recursion stops at 5,
            // but the heights passed up reach 8.
            if (outcome.height > kOverrideMaxNesting)
                return NestingRefusal();
            total = Saturated(total, outcome.cost);
            if (total > kOverrideMaxExpansion)
                return "its variables expand to more than " +
                       std::to_string(kOverrideMaxExpansion) + " characters";
        }
        return {};
    }

  private:
    static std::string NestingRefusal() {
        return "its variables nest deeper than " + std::to_string(kOverrideMaxNesting) + " levels";
    }

    struct Outcome {
        std::uint64_t cost = 0; // characters scanned and produced, nested ones included
        int height = 0;         // the levels of substitution below this one
        bool unclosed = false;
        std::string refusal;
    };
    enum class Progress { Walking, Done };
    struct Name {
        Progress progress = Progress::Walking;
        Outcome outcome;
    };

    // The cost starts at the text's own length and grows with each reference, repeated ones too:
    // with a set to "xyz", "${a}-${a}" costs 9 + 3 + 3 = 15.
    Outcome Walk(std::string_view text, int depth) {
        Outcome outcome;
        outcome.cost = std::min<std::uint64_t>(text.size(), kOverrideMaxExpansion + 1);
        for (std::size_t i = 0;;) {
            const std::size_t open = text.find("${", i);
            if (open == std::string_view::npos)
                break;
            // The first closing brace ends the name, so references do not nest: "${a${b}}" asks
            // for the name "a${b" and leaves the last brace as text.
            const std::size_t close = text.find('}', open);
            if (close == std::string_view::npos) {
                outcome.unclosed = true;
                break;
            }
            const Outcome& inner =
                Expanded(std::string(text.substr(open + 2, close - open - 2)), depth + 1);
            if (!inner.refusal.empty())
                return inner;
            outcome.cost = Saturated(outcome.cost, inner.cost);
            outcome.height = std::max(outcome.height, inner.height + 1);
            if (outcome.cost > kOverrideMaxExpansion) {
                outcome.refusal = "its variables expand to more than " +
                                  std::to_string(kOverrideMaxExpansion) + " characters";
                return outcome;
            }
            // An open brace in a referenced value also ends the substitution of the text that
            // refers to it, so the flag passes up level by level.
            if (inner.unclosed) {
                outcome.unclosed = true;
                break;
            }
            i = close + 1;
        }
        return outcome;
    }

    const Outcome& Expanded(const std::string& name, int depth) {
        static const Outcome kNothing;
        const auto known = names_.find(name);
        if (known != names_.end()) {
            // With a = ${b} and b = ${a}, neither set in the system and the nesting bound allowing
            // two levels, the walk from a's value goes b, a, b and the refusal names b: the
            // starting property is not itself marked as walking.
            if (known->second.progress == Progress::Walking) {
                refused_.refusal = "the variable ${" + name + "} refers to itself";
                return refused_;
            }
            return known->second.outcome;
        }
        // Coming after the lookup, this stops new names only, which is enough to bound the
        // recursion.
        if (depth > kOverrideMaxNesting) {
            refused_.refusal = NestingRefusal();
            return refused_;
        }
        // The system's value wins over the file's key, and an empty one counts as not set. An
        // empty name is looked up in the file alone, where a line starting with a delimiter can
        // define it.
        std::string value = name.empty() ? std::string() : systemValue_(name);
        if (value.empty()) {
            const auto key = properties_.find(name);
            if (key != properties_.end())
                value = key->second;
        }
        if (value.empty())
            return kNothing;
        names_[name]; // walking: met again below, it refers to itself
        Outcome outcome = Walk(value, depth);
        Name& entry = names_[name];
        entry.progress = Progress::Done;
        entry.outcome = std::move(outcome);
        return entry.outcome;
    }

    const std::map<std::string, std::string>& properties_;
    const SystemValueLookup& systemValue_;
    std::map<std::string, Name> names_;
    Outcome refused_;
};

} // namespace

std::map<std::string, std::string> ParseOverrideProperties(std::string_view content) {
    return PropertiesReader(content).Read();
}

std::string OverrideRefusal(std::string_view content, const SystemValueLookup& systemValue) {
    // Tested before parsing, so that the parser and the walk work on text of bounded size.
    if (content.size() > kOverrideMaxBytes)
        return "it holds more than " + std::to_string(kOverrideMaxBytes) + " bytes";
    const std::map<std::string, std::string> properties = ParseOverrideProperties(content);
    return SubstitutionWalk(properties, systemValue).Refusal();
}

} // namespace taxlink

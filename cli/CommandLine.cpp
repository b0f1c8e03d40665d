/*
 * Parses a subcommand's arguments against its declared syntax and writes usage and help text from
 * that same syntax, so the two cannot drift apart. parseCommandLine walks the arguments once from
 * left to right, sorting them into options and operands, and then checks what can only be known at
 * the end: required options and the operand count. The result is read through value() and has(),
 * which refuse names the syntax does not declare.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {
// A bare "--" counts as an option too, while "-5" does not, so negative numbers can serve as
// operands and values.
bool looksLikeOption(const std::string& arg) { return arg.size() >= 2 && arg.compare(0, 2, "--") == 0; }

std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The match is exact, case included. The pointer refers into the syntax, not to a copy.
const OptionSyntax* findOption(const CommandSyntax& syntax, const std::string& name) {
    for (const OptionSyntax& option : syntax.options)
        if (name == option.name)
            return &option;
    return nullptr;
}

// The hint covers differences in case only: "--Port" suggests "--port", "--prt" suggests nothing.
std::string unknownOptionMessage(const CommandSyntax& syntax, const std::string& name) {
    std::string message = "unknown option '" + name + "'";
    for (const OptionSyntax& option : syntax.options)
        if (lowered(name) == lowered(option.name))
            return message + " (did you mean " + option.name + "?)";
    return message;
}

std::string optionSynopsis(const OptionSyntax& option) {
    std::string text = option.name;
    if (option.valueName)
        text += std::string(" ") + option.valueName;
    return option.required ? text : "[" + text + "]";
}
} // namespace

void ParsedCommandLine::checkDeclared(const std::string& name) const {
    // This is a logic_error and not a UsageError because the name comes from the command's code,
    // not from the user. A default-constructed object has no syntax, so every query on it throws.
    if (!syntax_ || !findOption(*syntax_, name))
        throw std::logic_error("option " + name + " is not declared");
}

std::optional<std::string> ParsedCommandLine::value(const std::string& name) const {
    checkDeclared(name);
    const auto found = given_.find(name);
    if (found == given_.end())
        return std::nullopt;
    return found->second;
}

bool ParsedCommandLine::has(const std::string& name) const {
    checkDeclared(name);
    return given_.count(name) != 0;
}

ParsedCommandLine parseCommandLine(const CommandSyntax& syntax, const CliArgs& args) {
    ParsedCommandLine parsed;
    // Only the address is kept, so the syntax must outlive the parsed result.
    parsed.syntax_ = &syntax;
    // Looked for before anything else, so help works even beside faulty arguments. The result then
    // holds no options or operands, and the caller must test helpRequested() before running the
    // command.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        parsed.help_ = true;
        return parsed;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!looksLikeOption(arg)) {
            parsed.operands_.push_back(arg);
            continue;
        }
        // Without '=' the position is npos and substr takes the whole argument. "--baud=19200"
        // splits into "--baud" and "19200".
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionSyntax* option = findOption(syntax, name);
        if (!option)
            throw UsageError{unknownOptionMessage(syntax, name)};
        if (parsed.given_.count(name))
            throw UsageError{"option " + name + " given more than once"};
        if (!option->valueName) {
            if (equals != std::string::npos)
                throw UsageError{"option " + name + " takes no value"};
            parsed.given_[name] = {};
            continue;
        }
        // The value follows the first '=', later ones staying part of it, or is the next argument,
        // which ++i consumes so that it is not also read as an operand.
        std::string value;
        if (equals != std::string::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw UsageError{"option " + name + " needs a value (" + option->valueName + ")"};
        if (value.empty())
            throw UsageError{"option " + name + " has an empty value (expected " + option->valueName + ")"};
        // In "--out --port COM2" this reports the missing value instead of taking "--port" as a
        // file name.
        if (looksLikeOption(value))
            throw UsageError{"option " + name + " needs a value (" + option->valueName + "), not '" + value + "'"};
        parsed.given_[name] = value;
    }
    for (const OptionSyntax& option : syntax.options)
        if (option.required && !parsed.given_.count(option.name))
            throw UsageError{std::string("missing ") + option.name + " " + option.valueName};
    // With a maximum of 1 and the operands "a b", index 1 names "b", the first one too many.
    const std::size_t count = parsed.operands_.size();
    if (syntax.maxOperands != kAnyOperandCount && count > static_cast<std::size_t>(syntax.maxOperands))
        throw UsageError{"unexpected argument '" + parsed.operands_[static_cast<std::size_t>(syntax.maxOperands)] +
                         "'"};
    if (count < static_cast<std::size_t>(syntax.minOperands))
        throw UsageError{std::string("missing argument: expected ") + syntax.operands};
    return parsed;
}

std::string usageLine(const CommandSyntax& syntax) {
    std::string line = std::string("zeltctl ") + syntax.name;
    // An empty operands string adds nothing, not even a space; it is dereferenced here, so it must
    // not be null.
    if (*syntax.operands)
        line += std::string(" ") + syntax.operands;
    for (const OptionSyntax& option : syntax.options)
        line += " " + optionSynopsis(option);
    return line;
}

std::string helpText(const CommandSyntax& syntax) {
    std::string text = "usage: " + usageLine(syntax) + "\n\n" + syntax.summary + "\n\noptions:\n";
    std::vector<std::pair<std::string, std::string>> rows;
    for (const OptionSyntax& option : syntax.options)
        rows.emplace_back(std::string(option.name) + (option.valueName ? std::string(" ") + option.valueName : ""),
                          option.description);
    rows.emplace_back("--help", "show this text");
    std::size_t width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.first.size());
    // width is the longest synopsis, so the padding is at least two spaces and the subtraction
    // cannot wrap. If the longest has 11 characters, "--help" gets 11 + 2 - 6 = 7.
    for (const auto& [synopsis, description] : rows)
        text += "  " + synopsis + std::string(width + 2 - synopsis.size(), ' ') + description + "\n";
    return text;
}

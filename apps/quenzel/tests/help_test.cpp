// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What a user of a Unix tool looks for: every option's default and a few
// examples in --help, -V, a clear word on an unknown subcommand, a man page
// made from the same help, bash and zsh completion that know every option.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test_support.h"

namespace quenzel::cli {
namespace {

using namespace testing;

// The help, man page and completion tests loop over this list. ExamplesRunAsWritten and the
// expected text for an unknown subcommand spell the names out themselves, so a new subcommand has
// to be added there too.
const std::vector<std::string> Subcommands = {"filter", "design", "demo"};

// The long options an option line of a help text names.
std::set<std::string> LongOptions(const std::string& help) {
    std::set<std::string> options;
    std::istringstream lines(help);
    // Plain range checks do not depend on the locale and accept any char value, where isalnum is
    // undefined for the negative ones that UTF-8 text can give.
    const auto isNameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    };
    for (std::string line; std::getline(lines, line);) {
        // Only a line with exactly two spaces before its hyphen opens an option; headings and
        // deeper-indented continuation lines are passed over.
        if (line.rfind("  -", 0) != 0) continue;
        // The names end at the first double space after the indentation, so "  -x,--some-name
        // Text" leaves "  -x,--some-name". Starting at 2 keeps the indentation itself from
        // matching, and a line without a description is kept whole.
        const std::string names = line.substr(0, line.find("  ", 2));
        // Every "--name" in the option column: letters, digits and hyphens.
        for (std::size_t at = names.find("--"); at != std::string::npos;
             at = names.find("--", at + 2)) {
            std::size_t end = at + 2;
            while (end < names.size() && isNameChar(names[end])) ++end;
            // A bare "--" has no name after it and a run of three hyphens is no option, so both
            // are left out. The length is tested first, which keeps the index inside the string.
            if (end > at + 2 && names[at + 2] != '-') options.insert(names.substr(at, end - at));
        }
    }
    return options;
}

TEST(Help, ShowsEveryOptionsDefaultAndEndsWithExamples) {
    for (const std::string& sub : Subcommands) {
        SCOPED_TRACE(sub);
        const RunResult r = RunQuenzel({sub, "--help"});
        ASSERT_EQ(r.exitCode, 0);
        std::istringstream lines(r.out);
        int options = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  -", 0) != 0 || line.find("--help") != std::string::npos) continue;
            ++options;
            // An option's description may wrap; its default is on its line.
            EXPECT_NE(line.find("default"), std::string::npos) << line;
        }
        // Without this, a change in the help's layout that matched no line would let the loop pass
        // with nothing checked.
        EXPECT_GT(options, 0);
        // The last heading is taken, so everything from there to the end of the help has to be a
        // command or a blank line.
        const std::size_t examples = r.out.rfind("\nExamples:\n");
        ASSERT_NE(examples, std::string::npos) << r.out;
        // 11 is the length of "\nExamples:\n", both newlines counted.
        std::istringstream tail(r.out.substr(examples + 11));
        int commands = 0;
        for (std::string line; std::getline(tail, line);) {
            if (line.empty()) continue;
            EXPECT_TRUE(line.rfind("  quenzel ", 0) == 0 || line.rfind("  sox ", 0) == 0 ||
                        line.rfind("  mkdir ", 0) == 0)
                << line;
            ++commands;
        }
        EXPECT_GE(commands, 2);
    }
}

// The examples of all four helps run in one directory and in the order printed, so one may use a
// file that an earlier one wrote. The inputs they can count on from the start are in.wav and
// in.flac.
TEST(Help, ExamplesRunAsWritten) {
    ScratchDirectory dir;
    Sox("-n -r 44100 -c 2 -b 16 " + dir / "in.wav" + " synth 0.2 pinknoise vol 0.5");
    Sox(dir / "in.wav" + " " + dir / "in.flac");
    int ran = 0;
    // The empty string stands for the main help, which takes no subcommand.
    for (const std::string& sub :
         {std::string(), std::string("filter"), std::string("design"), std::string("demo")}) {
        const RunResult help = RunQuenzel(sub.empty() ? std::vector<std::string>{"--help"}
                                                      : std::vector<std::string>{sub, "--help"});
        std::istringstream tail(help.out.substr(help.out.rfind("\nExamples:\n") + 11));
        for (std::string line; std::getline(tail, line);) {
            // Pipelines into tools that may be missing (jq) are left out.
            if (line.find("jq") != std::string::npos) continue;
            // Every "quenzel" word is the built program.
            std::string expanded;
            std::istringstream words(line.substr(2));
            // Only a word that is exactly "quenzel" is replaced, so a file name that contains it
            // stays, and a second call after a pipe is replaced too. Joining the words again turns
            // each run of spaces into one.
            for (std::string word; words >> word;)
                expanded += (word == "quenzel" ? Program() : word) + " ";
            SCOPED_TRACE(line);
            // The files an example writes land in the scratch directory. For a pipeline the status
            // is that of its last command.
            EXPECT_EQ(Shell("cd '" + dir.path() + "' && " + expanded + " > /dev/null 2>&1"), 0);
            ++ran;
        }
    }
    EXPECT_GE(ran, 8);
}

// Standard output has to match exactly, while err is only searched for in standard error. A row
// with an empty err therefore asks nothing of standard error.
TEST(Help, VersionUnknownSubcommandAndNoArguments) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    };
    // The version macro is joined to its neighbours by the compiler, so it has to be a string
    // literal.
    const Case cases[] = {
        {{"-V"}, 0, "quenzel " QUENZEL_PROJECT_VERSION "\n", ""},
        {{"--version"}, 0, "quenzel " QUENZEL_PROJECT_VERSION "\n", ""},
        {{"bogus"},
         64,
         "",
         "quenzel: error: unknown subcommand 'bogus' (known: filter, design, demo; see 'quenzel "
         "--help')\n"},
        {{"filer", "in.wav", "out.wav"}, 64, "", "unknown subcommand 'filer'"},
        {{}, 64, "", "Examples:"},
    };
    for (const Case& c : cases) {
        const RunResult r = RunQuenzel(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST(ManPage, HoldsEveryOptionOfEverySubcommand) {
    const std::string path = QUENZEL_MAN_PAGE;
    if (path.empty()) GTEST_SKIP() << "help2man was not found when this tree was configured";
    const std::string page = ReadBytes(path);
    // A search that may only match at 0 is a test of how the text begins. The string is a roff
    // comment, so this line does not show in the rendered page.
    ASSERT_EQ(page.rfind(".\\\" DO NOT MODIFY THIS FILE!", 0), 0u) << page.substr(0, 200);
    EXPECT_NE(page.find(".SH COMMANDS"), std::string::npos);
    for (const std::string& sub : Subcommands) {
        EXPECT_NE(page.find(".SS \"quenzel " + sub + "\""), std::string::npos) << sub;
        // Each option is a copy because the loop below rewrites it: "--fc1" becomes "\-\-fc1".
        // Moving on by 2 steps over the pair just written; otherwise the same hyphen would be
        // found for ever.
        for (std::string option : LongOptions(RunQuenzel({sub, "--help"}).out)) {
            // roff writes a minus sign as \-.
            for (std::size_t at = 0; (at = option.find('-', at)) != std::string::npos; at += 2)
                option.replace(at, 1, "\\-");
            EXPECT_NE(page.find(option), std::string::npos) << sub << " " << option;
        }
    }
    // It renders.
    if (Shell("command -v man > /dev/null") == 0) {
        ScratchDirectory dir;
        // The fixed width keeps the line breaks the same whatever terminal the test runs in.
        // Messages from man go into the same file.
        EXPECT_EQ(Shell("MANWIDTH=80 man -l '" + path + "' > '" + dir / "man.txt" + "' 2>&1"), 0);
        const std::string text = ReadBytes(dir / "man.txt");
        EXPECT_NE(text.find("--save-taps"), std::string::npos);
        // The main help's examples, each on a line of its own (none run together).
        std::set<std::string> lines;
        std::istringstream rendered(text);
        for (std::string line; std::getline(rendered, line);) {
            // Indentation is dropped here and from the help's lines below, so the two may indent
            // differently. For a line of blanks the search gives npos, and the erase empties it.
            line.erase(0, line.find_first_not_of(' '));
            lines.insert(line);
        }
        const std::string help = RunQuenzel({"--help"}).out;
        std::istringstream examples(help.substr(help.rfind("\nExamples:\n") + 11));
        int seen = 0;
        // Stops at the first blank line or at the end of the help. An example too long for the 80
        // columns would be wrapped by man and then fail the comparison of whole lines.
        for (std::string line; std::getline(examples, line) && !line.empty(); ++seen) {
            line.erase(0, line.find_first_not_of(' '));
            EXPECT_EQ(lines.count(line), 1u) << "not a line of its own in the man page: " << line;
        }
        EXPECT_GE(seen, 2);
    }
}

TEST(Completion, KnowsEveryOptionInBashAndZsh) {
    const std::string dir = QUENZEL_COMPLETIONS_DIR;
    const std::string bash = ReadBytes(dir + "/quenzel.bash");
    const std::string zsh = ReadBytes(dir + "/_quenzel");
    for (const std::string& sub : Subcommands) {
        for (const std::string& option : LongOptions(RunQuenzel({sub, "--help"}).out)) {
            EXPECT_NE(bash.find(" " + option), std::string::npos)
                << "bash: " << sub << " " << option;
            // An option stands in the zsh script either alone, as --name[text], or last in a brace
            // group, as {-n,--name}'[text]. The bracket also makes sure that the whole name
            // matched and not just the start of a longer one.
            const bool zshKnows = zsh.find(option + "[") != std::string::npos ||
                                  zsh.find(option + "}'[") != std::string::npos;
            EXPECT_TRUE(zshKnows) << "zsh: " << sub << " " << option;
        }
    }
    // What bash offers, through the completion function itself.
    struct Case {
        std::string line;  // the words so far; the last one is being completed
        std::string offered;
    };
    // Each last word has to have exactly one completion. The rows cover a subcommand, option names
    // and the values that follow an option.
    const Case cases[] = {
        {"quenzel fi", "filter"},
        {"quenzel filter --form", "--format"},
        {"quenzel filter --window ka", "kaiser"},
        {"quenzel design --sa", "--save-taps"},
        {"quenzel filter --container op", "opus"},
        {"quenzel filter --dither n", "none"},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        // Sets up by hand what bash gives a completion function. "quenzel filter --window ka"
        // makes four words, so COMP_CWORD is 3 and points at "ka"; the replies are then printed
        // one to a line.
        const std::string script = "source '" + dir + "/quenzel.bash'; COMP_WORDS=(" + c.line +
                                   "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quenzel; "
                                   "printf '%s\\n' \"${COMPREPLY[@]}\"";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before bash reads it.
        std::ofstream(scratch / "complete.sh") << script;
        ASSERT_EQ(Shell("bash '" + scratch / "complete.sh" + "' > '" + scratch / "out" + "'"), 0);
        // A second offer would add a line, so equality also rules out extra completions.
        EXPECT_EQ(ReadBytes(scratch / "out"), c.offered + "\n") << c.line;
    }
    // With -n zsh only parses the script, so this checks its syntax and not what it offers.
    if (Shell("command -v zsh > /dev/null") == 0) {
        EXPECT_EQ(Shell("zsh -n '" + dir + "/_quenzel'"), 0);
    }
}

// The names an option's help lists, "Window: hamming, hann, … (default …)",
// as the help writes them from the library's and the CLI's own tables.
std::vector<std::string> ListedNames(const std::string& help, const std::string& label) {
    const std::size_t at = help.find(label);
    // An unknown label gives an empty list, which the caller's minimum of four names turns into a
    // failure.
    if (at == std::string::npos) return {};
    const std::size_t from = at + label.size();
    // The list runs from the label to the next " (default". If none follows, the count comes out
    // huge and substr stops at the end of the help.
    const std::string list = help.substr(from, help.find(" (default", from) - from);
    std::vector<std::string> names;
    std::istringstream words(list);
    for (std::string word; std::getline(words, word, ',');) {
        word.erase(0, word.find_first_not_of(' '));
        names.push_back(word);
    }
    return names;
}

TEST(Completion, OffersEveryNameTheHelpLists) {
    const std::string dir = QUENZEL_COMPLETIONS_DIR;
    const std::string bash = ReadBytes(dir + "/quenzel.bash");
    const std::string zsh = ReadBytes(dir + "/_quenzel");
    const std::string help = RunQuenzel({"filter", "--help"}).out;
    for (const std::string label : {"Response type: ", "Window: ", "Sample format: "}) {
        const std::vector<std::string> names = ListedNames(help, label);
        EXPECT_GE(names.size(), 4u) << label;
        for (const std::string& name : names) {
            // Looks for the name as a whole word, bounded by a space, a double quote, a
            // parenthesis or an end of the text. "hann" inside "channels" has a c before it and an
            // e after it, so it does not count, and the search goes on one character further.
            const auto word = [&](const std::string& text) {
                for (std::size_t at = text.find(name); at != std::string::npos;
                     at = text.find(name, at + 1)) {
                    const char before = at > 0 ? text[at - 1] : ' ';
                    const char after =
                        at + name.size() < text.size() ? text[at + name.size()] : ' ';
                    if ((before == ' ' || before == '"' || before == '(') &&
                        (after == ' ' || after == '"' || after == ')'))
                        return true;
                }
                return false;
            };
            EXPECT_TRUE(word(bash)) << "bash does not offer " << label << name;
            EXPECT_TRUE(word(zsh)) << "zsh does not offer " << label << name;
        }
    }
}

}  // namespace
}  // namespace quenzel::cli

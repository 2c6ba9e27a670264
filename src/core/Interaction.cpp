#include "core/Interaction.h"

#include "core/TextIO.h"

#include <iostream>

namespace vesk {

namespace {

// A message as a terminal shows it: its line ends kept, every other control
// byte of a text from a file (an escape sequence, a NUL) made visible.
std::string visibleLines(const std::string &text) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            out += visibleText(std::string_view(text).substr(start, i - start));
            if (i < text.size()) {
                out += text[i];
            }
            start = i + 1;
        }
    }
    return out;
}

} // namespace

void BatchInteraction::message(const std::string &text, Icon, const std::string &) {
    ++m_messages;
    std::cerr << "WinVESK: " << visibleLines(text) << '\n';
}

Answer BatchInteraction::question(const std::string &text, Buttons, Icon, Answer defaultAnswer,
                                  const std::string &) {
    std::cerr << "WinVESK: " << visibleLines(text) << " -> answered by default\n";
    return defaultAnswer;
}

std::optional<std::string> BatchInteraction::inputBox(const std::string &, const std::string &,
                                                      const std::string &) {
    return std::nullopt;
}

std::optional<std::string> BatchInteraction::chooseFile(const FileChoice &) {
    return std::nullopt;
}

} // namespace vesk

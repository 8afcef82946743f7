// Small text helpers the vCard and CSV readers share: blanks around a value, a value of
// several lines on one, and parts joined where they are not empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telvora {

// `text` without the blanks and tabs (or the characters of `blanks`) around it.
std::string_view TrimBlanks(std::string_view text, std::string_view blanks = " \t");

// The same, as a string of its own.
std::string Trimmed(std::string_view text);

// A value of several lines (a street as mail programs write it) on one: "12 Oak St, Unit 3".
// Each line is trimmed; empty ones are left out.
std::string OneLine(std::string_view text);

// The parts that are not empty, with `between` between them.
std::string Joined(const std::vector<std::string>& parts, std::string_view between);

}  // namespace telvora

// The image list the hot folder hands to the enhancer: UTF-8 text, one
// "source|output" pair a line, lines ending in a line feed (a carriage
// return before it is dropped).
#pragma once

#include <string>
#include <vector>

struct ImageListEntry {
    // The line as it stood, without its line end.
    std::string line;
    // True when the line holds exactly one "|" with a path on either side;
    // source and output are then those paths, else both are empty.
    bool valid = false;
    std::string source;
    std::string output;
};

// The entries of a list text in their order; empty lines are skipped. A
// path may hold any byte except "|", a line feed and NUL: a line with a
// second "|" cannot be split without guessing and is kept as not valid.
std::vector<ImageListEntry> ParseImageList(const std::string& text);

// Reads and parses the list file; false (the reason in `error`) when it is
// not a regular file or cannot be read.
bool ReadImageList(const std::string& path, std::vector<ImageListEntry>& entries, std::string& error);

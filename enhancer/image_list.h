// The image list the hot folder hands to the enhancer: UTF-8 text, one
// "source|output" pair a line, lines ending in a line feed (a carriage
// return before it is dropped). A line may add a third field naming the one
// existing file the enhancer may replace with the line's output (the
// source's own earlier result):
//   source|output|replace SIZE SECONDS NANOSECONDS NAME
// NAME is a file name in the output's folder, SIZE and the modification
// time (SECONDS NANOSECONDS) what that file is when the list is written;
// the file is replaced only while it is still so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReplaceableFile {
    std::string name;  // empty: none
    int64_t size = 0, modifiedSec = 0, modifiedNsec = 0;
    std::string sha256;  // empty: the older form, which never replaces
};

struct ImageListEntry {
    // The line as it stood, without its line end.
    std::string line;
    // True when the line holds a path on either side of its first "|" and
    // either no second "|" or one followed by a replace field in the form
    // above; source and output are then those paths, else both are empty.
    bool valid = false;
    std::string source;
    std::string output;
    ReplaceableFile replaceable;
};

// The entries of a list text in their order; empty lines are skipped. A
// path may hold any byte except "|", a line feed and NUL: a line with a
// second "|" not followed by a replace field cannot be split without
// guessing and is kept as not valid.
std::vector<ImageListEntry> ParseImageList(const std::string& text);

// Reads and parses the list file; false (the reason in `error`) when it is
// not a regular file or cannot be read.
bool ReadImageList(const std::string& path, std::vector<ImageListEntry>& entries, std::string& error);

// The photo corpus of the model fit: which files make it up (one file per
// picture, the largest of the sizes a wallpaper package ships), and reading
// one of them into a BGR matrix no larger than a given side.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

// The JPEG and PNG files below `roots`, one per picture: files that a
// package ships in several sizes (a folder's contents/images/, or names
// ending in _WIDTHxHEIGHT) count once, by their largest file. Screenshots
// are left out. Sorted by path, so every run sees the same order.
std::vector<std::string> CorpusFiles(const std::vector<std::string>& roots);

// Reads a JPEG or PNG file into 8-bit BGR, shrunk (area average) so that
// its longer side is at most `maxSide`. Empty on any failure.
cv::Mat ReadPhoto(const std::string& path, int maxSide);

// Whether a file can be saved at a path, asked before long work whose result
// goes there. Nothing at the path is created, truncated or changed.
#pragma once

#include <optional>
#include <string>

// Why a save to `path` would fail (a missing or unwritable folder, a target
// that is a folder or not a regular file), or nullopt when a file can be made
// in its folder. A symbolic link is judged by the file it leads to, which is
// what a save replaces.
std::optional<std::string> outputFileProblem(const std::string& path);

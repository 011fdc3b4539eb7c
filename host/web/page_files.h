#pragma once
// The page's files: kept in the module's memory and reached through the C
// library's own calls (open, read, write, seek, stat, rename, unlink, mkdir),
// which page_files.cpp answers in place of emscripten's file system, whose
// script costs more to download than the game. Standard output goes to the
// console, a line at a time.

// Gives the page Module.FS.readFile(path[, {encoding: "utf8"}]) and
// Module.FS.writeFile(path, bytes or text) over these files, as emscripten's
// file system did; before anything runs.
void PageFilesOpen();

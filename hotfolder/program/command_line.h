// The hot-folder program's command line. Only flags (arguments that begin
// with '-' or '/', taken without that character) are examined: "autostart"
// in any case starts the hot folders at once; "p=<number>" (lower-case p)
// sets the trace port, 0 when the rest is not a number. Everything else is
// ignored.
#pragma once

#include <QStringList>
#include <cstdint>

struct SorvaneCommandLine {
    bool autostart = false;
    bool portGiven = false;
    uint32_t port = 0;
};

// arguments without the program name.
SorvaneCommandLine ParseSorvaneCommandLine(const QStringList& arguments);

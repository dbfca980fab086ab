// The same command-line rules as ToolArgs.h for a tool that reads its
// options with a QCommandLineParser (help option added): an unknown option
// or a missing value ends it with 2 and the usage on the standard error,
// --help prints the usage and ends it with 0, and arguments other than
// options end it with 2.
#pragma once

#include "tools/toolargs/ToolArgs.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace toolargs {

// -1: go on; otherwise the exit code to end with.
inline int CheckParser(QCommandLineParser& parser, const char* tool) {
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        return kUsageExit;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s: no arguments are taken but options\n%s", tool,
                     qPrintable(parser.helpText()));
        return kUsageExit;
    }
    return -1;
}

}  // namespace toolargs

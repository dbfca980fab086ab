// kx_settings: reads and writes values of a settings file the way the
// suite's programs do (section "Config", names without regard to case,
// each write a locked read-modify-write), one request per line on stdin:
//
//   get NAME          the stored text; an empty line when NAME is absent,
//                     "error: ..." when the file cannot be read
//   set NAME VALUE    "ok", or "error: ..." when nothing was written
//
// VALUE is the rest of the line after the space that follows NAME, spaces
// and all. Each answer is one line, written out before the next request is
// read, so a script can hold a conversation with it. The exit status is 1
// when any request was answered with an error, else 0.
#include "platform/settings.h"
#include "tools/toolargs/ToolArgs.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void Answer(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

bool IsValueName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: kx_settings --file INI  (requests on stdin)\n"
        "Requests, one per line: \"get NAME\" and \"set NAME VALUE\"; one answer line each.\n";
    if (const int exit = toolargs::Check(argc, argv, {{"--file", true}}, kUsage); exit >= 0) {
        return exit;
    }
    if (argc != 3 || std::strcmp(argv[1], "--file") != 0) {
        std::fputs(kUsage, stderr);
        return toolargs::kUsageExit;
    }
    platform::Settings settings(QString::fromLocal8Bit(argv[2]));
    bool failed = false;
    const auto fail = [&failed](const QString& line) {
        failed = true;
        Answer(line);
    };
    std::string raw;
    while (std::getline(std::cin, raw)) {
        QString line = QString::fromUtf8(raw);
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString request = line.left(space);
        const QString rest = space < 0 ? QString() : line.mid(space + 1);
        const qsizetype split = rest.indexOf(QLatin1Char(' '));
        const QString name = rest.left(split);
        const bool get = request == QLatin1String("get") && split < 0;
        if (!get && request != QLatin1String("set")) {
            fail(QStringLiteral("error: requests are \"get NAME\" and \"set NAME VALUE\""));
        } else if (!IsValueName(name)) {
            fail(QStringLiteral("error: not a value name: ") + name);
        } else if (get) {
            // An unreadable file is said to be so, never answered as absent.
            const QString problem = settings.ReadProblem();
            if (problem.isEmpty()) {
                Answer(settings.GetString(name));
            } else {
                fail(QStringLiteral("error: could not read %1 (%2)")
                         .arg(settings.FileName(), problem));
            }
        } else {
            settings.SetString(name, split < 0 ? QString() : rest.mid(split + 1));
            if (settings.Sync()) {
                Answer(QStringLiteral("ok"));
            } else {
                fail(QStringLiteral("error: could not write ") + settings.FileName());
            }
        }
    }
    return failed ? 1 : 0;
}

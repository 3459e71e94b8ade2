// A stand-in for the help viewer, copied by the help tests into a folder of
// their own under the viewer's name: it appends to the file named by
// ONDIVO_VIEWER_LOG one line "args ..." with its arguments, "lang ..." with
// its LANG, "pid ..." with its process id and then "line ..." for every line
// it reads on standard input, and ends when its input closes (or when it is
// ended).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    const char* logName = std::getenv("ONDIVO_VIEWER_LOG");
    if (!logName || !*logName) {
        std::fprintf(stderr, "ONDIVO_VIEWER_LOG is not set\n");
        return 2;
    }
    FILE* log = std::fopen(logName, "a");
    if (!log)
        return 3;
    std::string args;
    for (int i = 1; i < argc; ++i)
        args += (i > 1 ? " " : "") + std::string(argv[i]);
    const char* lang = std::getenv("LANG");
    std::fprintf(log, "args %s\nlang %s\npid %ld\n", args.c_str(), lang ? lang : "", long(getpid()));
    std::fflush(log);
    std::string line;
    int c = 0;
    while ((c = std::fgetc(stdin)) != EOF) {
        if (c == '\n') {
            std::fprintf(log, "line %s\n", line.c_str());
            std::fflush(log);
            line.clear();
        } else {
            line += char(c);
        }
    }
    if (!line.empty())
        std::fprintf(log, "line %s\n", line.c_str());
    std::fclose(log);
    return 0;
}

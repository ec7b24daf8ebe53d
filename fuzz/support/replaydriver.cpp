// Runs a fuzz target's LLVMFuzzerTestOneInput over committed inputs, without
// libFuzzer, so that the normal test suite (any compiler, plain or sanitizer
// build) replays the corpus and every crash file ever found.
//
//   NAME_replay CORPUS_DIR [CRASH_DIR...]
//
// The corpus directory must exist and hold at least one file; further
// directories (the committed crash files) may be missing or empty. A failed
// check in the target ends the process; the input being run is named on
// standard error first.
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

char currentInput[4096];

extern "C" void nameInputAndDie(int signalNumber)
{
    const char prefix[] = "replay: failed on ";
    (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
    (void)!write(STDERR_FILENO, currentInput, std::strlen(currentInput));
    (void)!write(STDERR_FILENO, "\n", 1);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

bool isDirectory(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The regular files of a directory, in name order; dot files are skipped.
std::vector<std::string> filesIn(const std::string &dir)
{
    std::vector<std::string> files;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return files;
    while (const dirent *entry = readdir(d)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = dir + "/" + entry->d_name;
        if (!isDirectory(path))
            files.push_back(path);
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    return files;
}

bool replay(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::snprintf(currentInput, sizeof currentInput, "%s", path.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [CRASH_DIR...]\n", argv[0]);
        return 2;
    }
    for (int sig : {SIGABRT, SIGILL, SIGSEGV, SIGBUS, SIGFPE, SIGTRAP})
        std::signal(sig, nameInputAndDie);

    const std::vector<std::string> corpus = filesIn(argv[1]);
    if (corpus.empty()) {
        std::fprintf(stderr, "replay: no corpus files in %s\n", argv[1]);
        return 1;
    }
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        for (const std::string &path : i == 1 ? corpus : filesIn(argv[i])) {
            if (!replay(path))
                return 1;
            ++count;
        }
    }
    std::printf("replayed %d inputs\n", count);
    return 0;
}

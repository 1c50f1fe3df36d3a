// Started by ProcessTest: writes its arguments, one a line, to $SHELVIX_CHILD_OUT
// (and the device and inode of its current folder to $SHELVIX_CHILD_CWD) and
// exits with its first argument as the exit code.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (const char* out = std::getenv("SHELVIX_CHILD_CWD")) {
        struct stat st {};
        const bool known = ::stat(".", &st) == 0;
        if (FILE* file = std::fopen(out, "wb")) {
            if (known)
                std::fprintf(file, "%llu %llu", static_cast<unsigned long long>(st.st_dev),
                             static_cast<unsigned long long>(st.st_ino));
            std::fclose(file);
        }
    }
    if (const char* out = std::getenv("SHELVIX_CHILD_OUT")) {
        // Written under another name and renamed, so a reader never sees half of it.
        std::string temp = std::string(out) + ".part";
        if (FILE* file = std::fopen(temp.c_str(), "wb")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(file, "%s\n", argv[i]);
            std::fclose(file);
            std::rename(temp.c_str(), out);
        }
    }
    return argc > 1 ? std::atoi(argv[1]) : 0;
}

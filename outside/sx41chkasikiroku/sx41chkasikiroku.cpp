// Stand-in for the lending-record checker (menu 64): no window, no check. The
// statistics program starts it with "64" and waits; it ends at once.
// Exit codes: 0 started as menu 64, 2 otherwise.
#include <cstring>

int main(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "64") == 0 ? 0 : 2;
}

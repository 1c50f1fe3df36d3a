// Stand-in for the withdrawal program (menu 26): no window, no work.
// The initialisation program hands over to it with "26"; it ends at once.
// Exit codes: 0 started as menu 26, 2 otherwise.
#include <cstring>

int main(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "26") == 0 ? 0 : 2;
}

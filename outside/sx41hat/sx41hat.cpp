// Stand-in for the order book program (menu 37): no window, no work.
// The initialisation program hands over to it with "37"; it ends at once.
// Exit codes: 0 started as menu 37, 2 otherwise.
#include <cstring>

int main(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "37") == 0 ? 0 : 2;
}

// Stand-in for the data maintenance program (menu 57): no window, no work.
// The initialisation program hands over to it with "57"; it ends at once.
// Exit codes: 0 started as menu 57, 2 otherwise.
#include <cstring>

int main(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], "57") == 0 ? 0 : 2;
}

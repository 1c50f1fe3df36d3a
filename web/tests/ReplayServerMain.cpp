// The replay server on its own, for demos: serves the recorded answers named
// in a routes file until it is interrupted, e.g.
//   shelvix_web_fixture web/tests/web/demo-routes.txt &
//   SHELVIX_HTTP_HOSTS="https://ndl.shelvix.example=http://127.0.0.1:PORT,..." sx41kcounter 49
// It prints its own address, and the SHELVIX_HTTP_HOSTS line for the three
// services, on standard output.
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "ReplayServer.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ROUTES-FILE [CASE-FOLDER]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path routes = argv[1];
    const std::filesystem::path folder = argc > 2 ? std::filesystem::path(argv[2]) : routes.parent_path();

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // before the server's thread starts

    sx::testing::ReplayServer server(folder);
    server.LoadRoutes(routes);
    const std::string base = server.Base();
    std::printf("%s\nSHELVIX_HTTP_HOSTS=https://ndl.shelvix.example=%s,https://nii.shelvix.example=%s,"
                "https://calil.shelvix.example=%s\n",
                base.c_str(), base.c_str(), base.c_str(), base.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    return 0;
}

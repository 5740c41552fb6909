// The loopback relay as a program: lets the stand-in real-time SDK of
// separate processes (the client, the simulated class, tests) reach each
// other. Prints "listening on 127.0.0.1:<port>" once it accepts clients,
// then one line per login, logout, join and leave it carries out. With
// "--hold <user id>" (repeatable) that user's login waits until a line
// "admit <user id>" comes on the standard input. With RTSDK_MEDIA_SECRET in
// its environment, a media join and a message login each need a token issued
// under that secret; with RTSDK_TOKEN_ENTRIES as well, one of the current
// entry counted in that folder (rtsdk::TokenEntries).
#include "RelayServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {
RelayServer *gServer = nullptr;

void onSignal(int)
{
    if (gServer)
        gServer->stop();
}
} // namespace

int main(int argc, char *argv[])
{
    long port = 0;
    std::vector<std::string> held;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hold") == 0 && i + 1 < argc) {
            held.push_back(argv[++i]);
            continue;
        }
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            char *end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (*end || port < 0 || port > 65535) {
                std::fprintf(stderr, "bad port %s\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--hold USER_ID]...   (port 0: any free port)\n", argv[0]);
            return 2;
        }
    }
    RelayServer server;
    if (!server.listen(uint16_t(port))) {
        std::fprintf(stderr, "cannot listen on port %ld\n", port);
        return 1;
    }
    server.setEventLog([](const std::string &line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    for (const std::string &userId : held)
        server.hold(userId);
    gServer = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    if (!held.empty()) {
        // Ends with the process; it only ever hands a name to admit().
        std::thread([&server] {
            std::string line;
            while (std::getline(std::cin, line))
                if (line.rfind("admit ", 0) == 0)
                    server.admit(line.substr(6));
        }).detach();
    }
    // The secret it shares with the service that hands out media tokens.
    if (const char *secret = std::getenv("RTSDK_MEDIA_SECRET"); secret && *secret) {
        server.requireMediaTokens(secret);
        server.requireMessageTokens(secret);
        if (const char *entries = std::getenv("RTSDK_TOKEN_ENTRIES"); entries && *entries)
            server.requireCurrentEntries(entries);
    }
    std::printf("listening on 127.0.0.1:%u\n", unsigned(server.port()));
    std::fflush(stdout);
    server.run();
    gServer = nullptr;
    return 0;
}

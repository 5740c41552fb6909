#pragma once

// Every benchmark program runs in a home of its own: a fresh temporary folder
// holding HOME and the XDG data, config, cache and runtime folders, made
// before any library code runs (the log fixes its file while the program
// loads) and removed when the program ends. Linking BenchHome.cpp is enough;
// this returns that folder for programs that want to show it.
class BenchHome
{
public:
    static const char *path();
    // Pins the program (and what it starts later) to the first two cores it
    // may use, as a modest teacher's computer has for the media work; how
    // many it got (0 when it could not).
    static int pinToTwoCores();
    // The same with the first `count` cores.
    static int pinToCores(int count);

private:
    BenchHome() = delete;
};

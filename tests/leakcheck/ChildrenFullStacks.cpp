// Linked into every test program under AddressSanitizer (see
// tests/CMakeLists.txt). A test program takes its allocation stacks with
// frame pointers; a program it starts (the client, the OpenGL probe, the
// test program in a child role) unwinds them in full, as its leak check at
// exit needs to tell the rings Qt's caches leave from leaks of ours.
#include <QtGlobal>

#include <cstdlib>
#include <string>

namespace {

void childrenUnwindInFull()
{
    const char *options = std::getenv("ASAN_OPTIONS");
    if (!options)
        return;
    std::string forChildren = options;
    const std::string fast = "fast_unwind_on_malloc=1";
    for (std::size_t at = forChildren.find(fast); at != std::string::npos; at = forChildren.find(fast, at))
        forChildren.replace(at + fast.size() - 1, 1, "0");
    setenv("ASAN_OPTIONS", forChildren.c_str(), 1);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(childrenUnwindInFull)

/*
 * Runs fontconfig's initialisation on a second thread, which wait() joins once; the destructor
 * goes through wait() as well.
 */
#include "utils/FontConfigWarmup.h"

#include <fontconfig/fontconfig.h>

#include <thread>

struct FontConfigWarmup::Thread
{
    std::thread thread;
};

FontConfigWarmup::FontConfigWarmup()
    : mThread(new Thread{std::thread([] { FcInit(); })})
{
}

FontConfigWarmup::~FontConfigWarmup()
{
    wait();
}

void FontConfigWarmup::wait()
{
    if (mThread->thread.joinable())
        mThread->thread.join();
}

// VeltroGlProbe: the client starts it as it starts and asks it which OpenGL
// renderer the machine has. It links Qt GUI only, so the question costs a
// small program's start, not the client's, and a driver that hangs or crashes
// on first use takes this program down instead of the client.
#include "utils/startup/GlRendererProbe.h"

int main(int argc, char *argv[])
{
    const int probed = runGlProbeIfAsked(argc, argv);
    // Started by hand, without the client's variable: nothing to answer.
    return probed >= 0 ? probed : 2;
}
